// Elementary functions from IEEE-754 basic operations only.
//
// Every function here is built from +, -, *, /, comparisons, exact integer
// conversions and bit manipulation of doubles, so that it gives the same bits
// under glibc and under both MinGW runtimes. The file must be compiled with
// -ffp-contract=off (and SSE2 arithmetic on 32-bit x86): the error-free
// transformations below (two-sum, Dekker's product) rely on every operation
// being rounded exactly once to binary64.
//
// The constant tables and polynomial coefficients are in ExactMathTables.inc,
// written as hex-float literals by tools/exact-math-tables.py, which computes
// them in multiple-precision arithmetic: table values are correctly rounded,
// polynomial coefficients come from a Chebyshev fit whose error (with the
// rounded coefficients) is noted beside each polynomial.
#include "engine/ExactMath.h"

#include <bit>
#include <cstdint>
#include <limits>

namespace {

using u32 = std::uint32_t;
using u64 = std::uint64_t;
using i64 = std::int64_t;

constexpr u64 kSignMask = 0x8000000000000000u;
constexpr u64 kExpMask = 0x7ff0000000000000u;
constexpr u64 kMantMask = 0x000fffffffffffffu;
constexpr u64 kOneBits = 0x3ff0000000000000u;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

inline u64 bitsOf(double x) { return std::bit_cast<u64>(x); }
inline double fromBits(u64 b) { return std::bit_cast<double>(b); }

// 2^e for -1022 <= e <= 1023.
inline double pow2(int e) { return fromBits(static_cast<u64>(e + 1023) << 52); }

// x * 2^e for any e, rounding once even when the result is subnormal.
double scaleByPow2(double x, int e) {
    if (e > 1023) {
        x *= 0x1p1023;
        e -= 1023;
        if (e > 1023) {
            x *= 0x1p1023;
            e -= 1023;
            if (e > 1023)
                e = 1023;
        }
    } else if (e < -1022) {
        // Keep the intermediate normal (2^-1022 * 2^53), so that only the
        // last multiplication can round.
        x *= 0x1p-969;
        e += 969;
        if (e < -1022) {
            x *= 0x1p-969;
            e += 969;
            if (e < -1022)
                e = -1022;
        }
    }
    return x * pow2(e);
}

// An integer 0 <= v < 2^52 as a double, exactly.
inline double smallIntToDouble(u64 v) { return fromBits(0x4330000000000000u | v) - 0x1p52; }

// Error-free transformations. s + e == a + b exactly.
inline void twoSum(double a, double b, double& s, double& e) {
    s = a + b;
    const double bb = s - a;
    e = (a - (s - bb)) + (b - bb);
}

// As twoSum, valid when |a| >= |b| or a == 0.
inline void fastTwoSum(double a, double b, double& s, double& e) {
    s = a + b;
    e = b - (s - a);
}

// Veltkamp split: hi has at most 26 significant bits, hi + lo == a.
inline void split(double a, double& hi, double& lo) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    hi = c - (c - a);
    lo = a - hi;
}

// Dekker's product: p + e == a * b exactly (barring underflow and overflow).
inline void twoProd(double a, double b, double& p, double& e) {
    p = a * b;
    double ah, al, bh, bl;
    split(a, ah, al);
    split(b, bh, bl);
    e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
}

// As twoProd for a * a.
inline void twoSquare(double a, double& p, double& e) {
    p = a * a;
    double ah, al;
    split(a, ah, al);
    e = ((ah * ah - p) + 2.0 * ah * al) + al * al;
}

// The entries of the generated tables, which the sections below describe.
struct Log10Entry {
    double invc;  // about 1 / (centre of the sub-interval), 8 bits
    double hi;    // log10(1/invc) on a 2^-43 grid
    double lo;    // log10(1/invc) - hi
};

struct LnEntry {
    double hi;  // log(1/invc) on a 2^-42 grid
    double lo;  // log(1/invc) - hi
};

struct Exp2Entry {
    double hi;
    double lo;
};

#include "engine/ExactMathTables.inc"

// ---------------------------------------------------------------------------
// Logarithms
//
// x = 2^k * z with z in [kLogOffset, 2 kLogOffset) ~ [0.689, 1.379). The top
// seven bits of z's offset mantissa select one of 128 sub-intervals; each has
// a reciprocal invc with at most 8 significant bits, and z * invc - 1 = r is
// then exactly representable with |r| < 0.006 (the product grid is 2^-60).
// It is computed exactly by splitting z into a 45-bit head and an 8-bit tail.
// Entry 79 holds 1 itself (its sub-interval is [1 - 2^-9, 1 + 2^-8)) and has
// invc = 1, so near x = 1 the argument r = x - 1 carries no error at all.
// Elsewhere invc was picked among the nearest 8-bit values to keep
// r^2 / log10(x) small, which bounds the rounding errors of the polynomial
// relative to the result; entry 78, just below 1, uses invc = 1 as well.
//
// log(x) = k log(2) + log(1/invc) + log(1 + r). The table heads are rounded to
// a grid of 2^-43 (log10) or 2^-42 (natural log), like the heads of log(2),
// so k * head(log 2) + head(log(1/invc)) is exact for every k.
//
// log10(1 + r) - r / ln(10) = r^2 * (B0 + B1 r + ... + B6 r^6) for
// |r| < 0.006, with an error below 2^-64 relative to log10(x).
//
// log(1 + r) = r - r^2/2 + r^3 * (C0 + C1 r + ... + C6 r^6), absolute error
// below 2^-77 for |r| < 0.006.

struct LogArgument {
    double r;   // z * invc - 1, exact
    int k;      // binary exponent
    int index;  // sub-interval
};

// Splits a positive normal double given by its bits.
inline LogArgument logArgument(u64 ix, int extraExponent) {
    const u64 tmp = ix - kLogOffset;
    const int index = static_cast<int>((tmp >> 45) & 127);
    const int k = static_cast<int>(static_cast<i64>(tmp) >> 52) - extraExponent;
    const u64 iz = ix - (tmp & 0xfff0000000000000u);
    const double z = fromBits(iz);
    const double zHead = fromBits(iz & ~u64{0xff});
    const double zTail = z - zHead;
    const double invc = kLog10Table[index].invc;
    // Both products are exact, the head product lies within [0.99, 1.01]
    // so subtracting 1 is exact, and the sum is exact because r is
    // representable.
    const double r = (zHead * invc - 1.0) + zTail * invc;
    return {r, k, index};
}

// Natural logarithm of a positive finite double as hi + lo, relative error
// below about 2^-69.
void lnDoubleDouble(double x, double& hi, double& lo) {
    u64 ix = bitsOf(x);
    int extra = 0;
    if (ix < 0x0010000000000000u) {  // subnormal: scale into the normal range
        ix = bitsOf(x * 0x1p52);
        extra = 52;
    }
    const LogArgument a = logArgument(ix, extra);
    const double r = a.r;
    const double kd = static_cast<double>(a.k);
    const LnEntry& t = kLnTable[a.index];

    const double head = kd * kLn2Hi + t.hi;  // exact
    double h1, e1;
    twoSum(head, r, h1, e1);
    double rr, rrErr;
    twoSquare(r, rr, rrErr);
    double h2, e2;
    twoSum(h1, -0.5 * rr, h2, e2);
    const double r2 = r * r;
    const double r3 = r2 * r;
    const double q = (kC0 + r * kC1) + r2 * ((kC2 + r * kC3) + r2 * ((kC4 + r * kC5) + r2 * kC6));
    const double tail = (kd * kLn2Lo + t.lo) + (e1 + e2) + (r3 * q - 0.5 * rrErr);
    fastTwoSum(h2, tail, hi, lo);
}

// ---------------------------------------------------------------------------
// Exponential, for pow
//
// exp(t) = 2^(m / 128) * exp(u) with m = round(t * 128 / ln 2) and
// |u| <= ln(2) / 256. kExp2Table[j] = 2^(j / 128) as hi + lo.
//
// exp(u) - 1 - u = u^2 * (D0 + D1 u + D2 u^2 + D3 u^3) for |u| <= 0.0028,
// absolute error below 2^-63.

// exp(hi + lo) for |hi| <= 1000, |lo| <= 2^-40 |hi|.
double expDoubleDouble(double hi, double lo) {
    constexpr double kShift = 0x1.8p52;  // rounds to an integer when added
    const double md = (hi * kInvLn2x128 + kShift) - kShift;
    const int m = static_cast<int>(md);
    // m * head is exact (|m| < 2^18) and close to hi, so the difference is
    // exact as well.
    const double u = ((hi - md * kLn2Over128Hi) - md * kLn2Over128Lo) + lo;
    const double u2 = u * u;
    const double p = u + u2 * ((kD0 + u * kD1) + u2 * (kD2 + u * kD3));
    const Exp2Entry& t = kExp2Table[m & 127];
    const double sHi = t.hi;
    const double sLo = t.lo + t.hi * p;
    const int e = m >> 7;
    if (e <= -1022) [[unlikely]] {
        // A subnormal result: rounding sHi + sLo to 53 bits and then again to
        // the subnormal grid could be off by 3/4 ulp. Adding c, whose ulp is
        // the subnormal spacing scaled by 2^-e, rounds at the right place in
        // one step; the result of the subtraction and the scaling is exact.
        const double c = pow2(-1022 - e);
        if (sHi < c) {
            double sum, sumErr;
            twoSum(c, sHi, sum, sumErr);
            return scaleByPow2((sum + (sumErr + sLo)) - c, e);
        }
    }
    return scaleByPow2(sHi + sLo, e);
}

// ---------------------------------------------------------------------------
// Sine and cosine
//
// |x| is reduced to y = |x| - n pi/2 with |y| <= pi/4 (plus a hair), held as
// a double-double. Below 2^20 a four-part Cody-Waite reduction is exact up to
// the last correction term; above, the reduction multiplies the mantissa by a
// 224-bit window of the bits of 2/pi in integer arithmetic.

//
// pi/2 = kPio2A + kPio2B + kPio2C + kPio2D + O(2^-159); the first three have
// 33 significant bits so that n * part is exact for n < 2^20. The bits of
// 2/pi, most significant first: 2/pi = sum kTwoOverPiBits[t] 2^(-32(t+1)).

constexpr double kPiOver4 = 0x1.921fb54442d18p-1;

struct Reduced {
    double hi;
    double lo;
    int quadrant;  // n mod 4
};

Reduced reduceMedium(double ax) {
    constexpr double kShift = 0x1.8p52;
    const double n = (ax * kTwoOverPi + kShift) - kShift;
    const double a = ax - n * kPio2A;  // exact
    double s1, e1, s2, e2;
    twoSum(a, -(n * kPio2B), s1, e1);
    twoSum(s1, -(n * kPio2C), s2, e2);
    const double tail = (e1 + e2) - n * kPio2D;
    Reduced out;
    fastTwoSum(s2, tail, out.hi, out.lo);
    out.quadrant = static_cast<int>(n) & 3;
    return out;
}

// The 64 bits of the 288-bit number p (little-endian limbs) just below bit pos.
inline u64 bitsBelow(const u32 (&p)[9], int pos) {
    const int low = pos - 64;
    const int limb = low >> 5;
    const int shift = low & 31;
    const u64 word = static_cast<u64>(p[limb]) | (static_cast<u64>(p[limb + 1]) << 32);
    if (shift == 0)
        return word;
    return (word >> shift) | (static_cast<u64>(p[limb + 2]) << (64 - shift));
}

Reduced reduceLarge(double ax) {
    // ax = mant * 2^e with mant a 53-bit integer; e >= -32 here.
    const u64 ix = bitsOf(ax);
    const int e = static_cast<int>(ix >> 52) - 1075;
    const u64 mant = (ix & kMantMask) | (u64{1} << 52);

    // Bit j of 2/pi (weight 2^-j) contributes mant * 2^(e - j), a multiple of
    // 4 when j <= e - 2, which leaves the quadrant and the fraction alone.
    // Start at the word holding bit e - 1 and take seven words.
    const int firstWord = e <= 2 ? 0 : (e - 2) >> 5;
    const u64 mLo = mant & 0xffffffffu;
    const u64 mHi = mant >> 32;
    u32 p[9];
    u64 carry = 0;
    for (int i = 0; i < 7; ++i) {
        const u64 t = mLo * kTwoOverPiBits[firstWord + 6 - i] + carry;
        p[i] = static_cast<u32>(t);
        carry = t >> 32;
    }
    p[7] = static_cast<u32>(carry);
    carry = 0;
    for (int i = 0; i < 7; ++i) {
        const u64 t = mHi * kTwoOverPiBits[firstWord + 6 - i] + p[i + 1] + carry;
        p[i + 1] = static_cast<u32>(t);
        carry = t >> 32;
    }
    p[8] = static_cast<u32>(carry);

    // p * 2^-fracBits = ax * 2/pi (mod 4), fracBits in [191, 256]. Bits
    // beyond the window add less than 2^(53 - fracBits) < 2^-137, far below
    // the smallest |ax * 2/pi - n| of any double (about 2^-62).
    const int fracBits = 32 * (firstWord + 7) - e;
    const u64 top = bitsBelow(p, fracBits + 2);
    const u64 mid = bitsBelow(p, fracBits - 62);
    const u64 low = bitsBelow(p, fracBits - 126);
    int quadrant = static_cast<int>(top >> 62);
    // The fraction as a 192-bit number f0 f1 f2 (f0 most significant).
    u64 f0 = (top << 2) | (mid >> 62);
    u64 f1 = (mid << 2) | (low >> 62);
    u64 f2 = low << 2;
    bool negative = false;
    if (f0 >> 63) {
        // Fraction >= 1/2: round n up and use the (negative) fraction - 1.
        f0 = ~f0;
        f1 = ~f1;
        f2 = ~f2 + 1;
        if (f2 == 0 && ++f1 == 0)
            ++f0;
        negative = true;
        ++quadrant;
    }
    int shift = 0;
    if (f0 == 0) {
        f0 = f1;
        f1 = f2;
        f2 = 0;
        shift = 64;
    }
    Reduced out{0.0, 0.0, quadrant & 3};
    if (f0 == 0)
        return out;  // cannot happen for a double argument
    const int lz = std::countl_zero(f0);
    if (lz != 0) {
        f0 = (f0 << lz) | (f1 >> (64 - lz));
        f1 = (f1 << lz) | (f2 >> (64 - lz));
    }
    shift += lz;
    // fraction = 2^-shift * 0.f0 f1 (binary); take 53 + 52 bits.
    const double fHi = fromBits((static_cast<u64>(1022 - shift) << 52) | ((f0 >> 11) & kMantMask));
    const double fLo = smallIntToDouble(((f0 & 0x7ff) << 41) | (f1 >> 23)) * pow2(-105 - shift);
    double yHi, yLo;
    twoProd(fHi, kPiOver2Hi, yHi, yLo);
    yLo += fHi * kPiOver2Lo + fLo * kPiOver2Hi;
    fastTwoSum(yHi, yLo, out.hi, out.lo);
    if (negative) {
        out.hi = -out.hi;
        out.lo = -out.lo;
    }
    return out;
}

inline Reduced reduce(double ax) { return ax < 0x1p20 ? reduceMedium(ax) : reduceLarge(ax); }

// sin(y) = y - y^3/6 + y^5 (E0 + E1 z + ... + E5 z^5), z = y^2, |y| <= pi/4;
// error below 2^-64 relative to y.
//
// cos(y) = 1 - z/2 + z^2/24 + z^3 (F0 + F1 z + ... + F5 z^5), absolute error
// below 2^-66.

// sin(yh + yl). The cubic term is carried in double-double so that only the
// final addition rounds at the level of the result's last bit.
double sinKernel(double yh, double yl) {
    double z, zl;
    twoSquare(yh, z, zl);
    double cube, cubeLo;
    twoProd(yh, z, cube, cubeLo);
    cubeLo += yh * zl;
    const double z2 = z * z;
    const double q = z * ((kE0 + z * kE1) + z2 * ((kE2 + z * kE3) + z2 * (kE4 + z * kE5)));
    double ph, pl;
    fastTwoSum(kMinusSixthHi, q, ph, pl);
    pl += kMinusSixthLo;
    double t, tl;
    twoProd(cube, ph, t, tl);
    tl += cube * pl + cubeLo * ph;
    double s, sl;
    fastTwoSum(yh, t, s, sl);
    // yl * cos(yh) to a relative 2^-11, ample for a term below 2^-53 |y|.
    sl += tl + yl * (1.0 - z * (0.5 - z * 0x1.5555555555555p-5));
    return s + sl;
}

// cos(yh + yl), arranged like sinKernel around 1 - z/2.
double cosKernel(double yh, double yl) {
    double z, zl;
    twoSquare(yh, z, zl);
    const double hz = 0.5 * z;
    double w, we;
    fastTwoSum(1.0, -hz, w, we);
    double zz, zzLo;
    twoSquare(z, zz, zzLo);
    zzLo += 2.0 * z * zl;
    const double z2 = zz;
    const double q = z * ((kF0 + z * kF1) + z2 * ((kF2 + z * kF3) + z2 * (kF4 + z * kF5)));
    double ph, pl;
    fastTwoSum(kTwentyFourthHi, q, ph, pl);
    pl += kTwentyFourthLo;
    double t, tl;
    twoProd(zz, ph, t, tl);
    tl += zz * pl + zzLo * ph;
    double s, sl;
    fastTwoSum(w, t, s, sl);
    // yl * sin(yh) as yl * yh * (1 - z/6 + z^2/120).
    sl += (we - 0.5 * zl) + (tl - yh * yl * (1.0 - z * (0x1.5555555555555p-3 - z * 0x1.1111111111111p-7)));
    return s + sl;
}

// Whether y is an integer, and if so whether it is odd.
enum class IntegerKind { NotInteger, Odd, Even };

IntegerKind integerKind(u64 iy) {
    const int e = static_cast<int>((iy >> 52) & 0x7ff) - 1023;
    if (e < 0)
        return (iy << 1) == 0 ? IntegerKind::Even : IntegerKind::NotInteger;
    if (e >= 53)
        return IntegerKind::Even;
    const int fracBits = 52 - e;
    if (fracBits > 0 && (iy & ((u64{1} << fracBits) - 1)) != 0)
        return IntegerKind::NotInteger;
    const u64 mant = (iy & kMantMask) | (u64{1} << 52);
    return ((mant >> fracBits) & 1) ? IntegerKind::Odd : IntegerKind::Even;
}

}  // namespace

double exactSin(double x) {
    const u64 ix = bitsOf(x);
    const u64 ax = ix & ~kSignMask;
    if (ax >= kExpMask)
        return x - x;  // NaN for NaN and infinities
    if (ax < 0x3e40000000000000u)
        return x;  // |x| < 2^-27: sin x rounds to x
    if (fromBits(ax) <= kPiOver4)
        return sinKernel(x, 0.0);
    const Reduced y = reduce(fromBits(ax));
    double v;
    switch (y.quadrant) {
    case 0:
        v = sinKernel(y.hi, y.lo);
        break;
    case 1:
        v = cosKernel(y.hi, y.lo);
        break;
    case 2:
        v = -sinKernel(y.hi, y.lo);
        break;
    default:
        v = -cosKernel(y.hi, y.lo);
        break;
    }
    return (ix & kSignMask) ? -v : v;
}

double exactCos(double x) {
    const u64 ax = bitsOf(x) & ~kSignMask;
    if (ax >= kExpMask)
        return x - x;
    if (ax < 0x3e40000000000000u)
        return 1.0;  // |x| < 2^-27: cos x rounds to 1
    if (fromBits(ax) <= kPiOver4)
        return cosKernel(fromBits(ax), 0.0);
    const Reduced y = reduce(fromBits(ax));
    switch (y.quadrant) {
    case 0:
        return cosKernel(y.hi, y.lo);
    case 1:
        return -sinKernel(y.hi, y.lo);
    case 2:
        return -cosKernel(y.hi, y.lo);
    default:
        return sinKernel(y.hi, y.lo);
    }
}

double exactLog10(double x) {
    u64 ix = bitsOf(x);
    int extra = 0;
    if (ix - 0x0010000000000000u >= kExpMask - 0x0010000000000000u) [[unlikely]] {
        // Zero, subnormal, negative, infinite or NaN.
        if ((ix << 1) == 0)
            return -kInf;
        if (ix == kExpMask)
            return x;  // +inf
        if ((ix << 1) > (kExpMask << 1))
            return x + x;  // NaN, quietened
        if (ix & kSignMask)
            return kNaN;          // negative, including -inf
        ix = bitsOf(x * 0x1p52);  // subnormal
        extra = 52;
    }
    const LogArgument a = logArgument(ix, extra);
    const double r = a.r;
    const double kd = static_cast<double>(a.k);
    const Log10Entry& t = kLog10Table[a.index];

    // r / ln(10) to about 2^-79 relative: the 26-bit head of r times the
    // 26-bit head of 1/ln(10) is exact.
    double rHi, rLo;
    split(r, rHi, rLo);
    const double head = kd * kLog10Of2Hi + t.hi;  // exact
    const double linear = rHi * kInvLn10Hi;       // exact
    double hi, lo;
    // |head| > |linear| whenever head != 0 (true of every table entry).
    fastTwoSum(head, linear, hi, lo);
    lo += (kd * kLog10Of2Lo + t.lo) + (rLo * kInvLn10Hi + r * kInvLn10Lo);
    const double r2 = r * r;
    const double p = (kB0 + r * kB1) + r2 * ((kB2 + r * kB3) + r2 * ((kB4 + r * kB5) + r2 * kB6));
    return hi + (lo + r2 * p);
}

double exactPow(double base, double exponent) {
    const u64 ix = bitsOf(base);
    const u64 iy = bitsOf(exponent);
    const u64 ax = ix & ~kSignMask;
    const u64 ay = iy & ~kSignMask;

    if (ay == 0)
        return 1.0;  // x^0 = 1, even for NaN x
    if (ix == kOneBits)
        return 1.0;  // 1^y = 1, even for NaN y
    if (ax > kExpMask || ay > kExpMask)
        return base + exponent;  // NaN
    if (ay == kExpMask) {
        // y = +-inf: 1 for |x| = 1, otherwise 0 or inf by |x| against 1.
        if (ax == kOneBits)
            return 1.0;
        const bool growing = (ax > kOneBits) == ((iy & kSignMask) == 0);
        return growing ? kInf : 0.0;
    }

    bool negate = false;
    if (ix & kSignMask) {
        const IntegerKind kind = integerKind(iy);
        if (kind == IntegerKind::NotInteger && ax != 0 && ax != kExpMask)
            return kNaN;
        negate = kind == IntegerKind::Odd;
    }
    const bool negativeExponent = (iy & kSignMask) != 0;
    if (ax == 0 || ax == kExpMask) {
        // +-0 and +-inf: 0 or inf, with the sign of x for odd integer y.
        const bool infinite = (ax == 0) == negativeExponent;
        const double v = infinite ? kInf : 0.0;
        return negate ? -v : v;
    }

    double lHi, lLo;
    lnDoubleDouble(fromBits(ax), lHi, lLo);
    const double t = exponent * lHi;
    double v;
    if (!(t <= 1000.0 && t >= -1000.0)) {
        v = t > 0.0 ? kInf : 0.0;  // far outside the double range
    } else {
        // |exponent| < 2^63 here since |lHi| >= 2^-53, so the split cannot overflow.
        double tHi, tLo;
        twoProd(exponent, lHi, tHi, tLo);
        tLo += exponent * lLo;
        v = expDoubleDouble(tHi, tLo);
    }
    return negate ? -v : v;
}

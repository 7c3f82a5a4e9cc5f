// Accuracy and special values of the portable elementary functions.
//
// The reference is the x86-64 long double functions of glibc: a 64-bit
// mantissa with errors of a unit or two in its last bit, about ten bits finer
// than a double and so precise enough to measure the error of a double result
// in units in its last place. Every sweep prints its maximum error and the share of
// results that differ from the correctly rounded value.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

#include "engine/ExactMath.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// xorshift64*: deterministic and independent of the standard library.
class Rng {
public:
    // A xorshift state of zero would stay zero for ever, so the lowest bit is forced on.
    explicit Rng(std::uint64_t seed) : state_(seed | 1) {}
    std::uint64_t bits() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        // The multiplication scrambles only the returned value. The stored state goes on without
        // it, as the recurrence requires.
        return state_ * 0x2545f4914f6cdd1dull;
    }
    // The top 53 bits fill a double's significand exactly. The largest value is (2^53 - 1) x
    // 2^-53, just below 1, with no rounding up to 1.
    double unit() { return double(bits() >> 11) * 0x1p-53; }  // [0, 1)
    double uniform(double lo, double hi) { return lo + (hi - lo) * unit(); }
    // Log-uniform magnitude in [lo, hi), lo > 0.
    double logUniform(double lo, double hi) { return std::exp(uniform(std::log(lo), std::log(hi))); }
    // A random double in [2^e, 2^(e+1)), -1074 <= e <= 1023; below 2^-1022
    // these are subnormals with e + 1075 significant bits.
    double inBinade(int e) {
        const std::uint64_t mant = bits() & 0x000fffffffffffffull;
        if (e < -1022) {
            // Subnormals have no hidden bit, so the leading one is set by hand and the random bits
            // fill the places below it. For e = -1074 lead is 0, the random bits are shifted out
            // completely and the result is the smallest subnormal; for e = -1023 lead is 51.
            const int lead = e + 1074;  // position of the leading bit
            return std::bit_cast<double>((std::uint64_t(1) << lead) | (mant >> (52 - lead)));
        }
        // The biased exponent runs from 1 at e = -1022 to 2046 at e = 1023, so neither the
        // subnormal code 0 nor the code 2047 of infinity and NaN can arise.
        return std::bit_cast<double>((std::uint64_t(e + 1023) << 52) | mant);
    }

private:
    std::uint64_t state_;
};

// Error of got against ref, in units of the last place of ref rounded to
// double. Infinite or overflowing references need an exact match.
double ulpError(double got, long double ref) {
    const double rounded = double(ref);
    // No distance can be measured to infinity. A finite result where the reference overflows
    // scores infinite and so fails the limit of one ulp.
    if (std::isinf(rounded))
        return got == rounded ? 0.0 : kInf;
    if (std::isnan(got))
        return kInf;
    const double mag = std::fabs(rounded);
    // Doubles in [2^k, 2^(k+1)) are 2^(k-52) apart, for example 2^-52 at 1.0. Below DBL_MIN the
    // spacing stays 2^-1074, which also covers a reference of zero, where ilogb gives no usable
    // exponent.
    const long double ulp = mag < DBL_MIN ? 0x1p-1074L : std::ldexp(1.0L, std::ilogb(mag) - 52);
    // The difference is taken against the unrounded reference, so even a correctly rounded result
    // scores up to 0.5, and a score below 1 means one of the two doubles around the true value.
    return double(std::fabs((long double)got - ref) / ulp);
}

// Keeps the largest error with the arguments that caused it, so that a failure can be repeated.
// For functions of one argument worstB stays 0.
struct Measure {
    double maxUlp = 0.0;
    double worstA = 0.0;
    double worstB = 0.0;
    long notRounded = 0;
    long total = 0;

    void add(double got, long double ref, double a, double b = 0.0) {
        const double err = ulpError(got, ref);
        if (!(err <= maxUlp)) {
            maxUlp = err;
            worstA = a;
            worstB = b;
        }
        // Compared as bits, so a zero of the wrong sign counts as different although its error is
        // 0. This count is only printed; the tests set no limit on it.
        if (std::bit_cast<std::uint64_t>(got) != std::bit_cast<std::uint64_t>(double(ref)))
            ++notRounded;
        ++total;
    }
    void merge(const Measure& m) {
        if (!(m.maxUlp <= maxUlp)) {
            maxUlp = m.maxUlp;
            worstA = m.worstA;
            worstB = m.worstB;
        }
        // Counts are added, not percentages, so the combined share weighs each range by its number
        // of samples.
        notRounded += m.notRounded;
        total += m.total;
    }
    void print(const char* function, const char* range, bool binary = false) const {
        if (binary)
            std::printf("[ accuracy ] %-10s %-34s max %.4f ulp at (%a, %a), %.4f%% not correctly rounded of %ld\n",
                        function, range, maxUlp, worstA, worstB, 100.0 * double(notRounded) / double(total), total);
        else
            std::printf("[ accuracy ] %-10s %-34s max %.4f ulp at %a, %.4f%% not correctly rounded of %ld\n", function,
                        range, maxUlp, worstA, 100.0 * double(notRounded) / double(total), total);
    }
};

struct UnaryRange {
    const char* name;
    int count;
    // A plain function pointer: the lambdas in the tables can be stored here only because they
    // capture nothing.
    double (*draw)(Rng&);
};

template <class F, class Ref>
void checkUnary(const char* function, F f, Ref ref, const std::vector<UnaryRange>& ranges) {
    Measure all;
    std::uint64_t seed = 1;
    for (const UnaryRange& r : ranges) {
        // Each range has its own generator, so changing the count of one range leaves the
        // arguments of the others as they were.
        Rng rng(0x5eed0000 + seed++);
        Measure m;
        for (int i = 0; i < r.count; ++i) {
            const double x = r.draw(rng);
            // Widening to long double is exact, so the function and the reference see the same
            // argument.
            m.add(f(x), ref((long double)x), x);
        }
        m.print(function, r.name);
        EXPECT_LT(m.maxUlp, 1.0) << function << " on " << r.name << " at " << std::hexfloat << m.worstA;
        all.merge(m);
    }
    all.print(function, "all of the above");
}

// ---- log10 ----------------------------------------------------------------

TEST(ExactLog10, WithinOneUlpEverywhere) {
    // There are 2098 binades from 2^-1074 to 2^1023, so that row draws about 80 values from each.
    // Near 1 the logarithm approaches 0 and near a power of ten an integer, where cancellation and
    // rounding are hardest to get right.
    const std::vector<UnaryRange> ranges = {
        {"release positions [1, 101)", 300000, [](Rng& g) { return g.uniform(1.0, 101.0); }},
        {"near 1 (0.99, 1.01)", 200000, [](Rng& g) { return g.uniform(0.99, 1.01); }},
        {"within 2^-30 of 1", 50000, [](Rng& g) { return 1.0 + g.uniform(-0x1p-30, 0x1p-30); }},
        {"every binade, subnormals too", 2098 * 80, [](Rng& g) { return g.inBinade(int(g.bits() % 2098) - 1074); }},
        {"around powers of ten 1e-30..1e30", 100000,
         [](Rng& g) {
             const double p = std::pow(10.0, double(int(g.bits() % 61) - 30));
             // Stays within a millionth of the power, on both sides of it.
             return p * (1.0 + g.uniform(-1e-6, 1e-6));
         }},
    };
    checkUnary(
        "exactLog10", exactLog10, [](long double x) { return std::log10(x); }, ranges);
}

TEST(ExactLog10, SpecialValues) {
    struct Case {
        double x;
        double expected;
    };
    const Case cases[] = {
        {0.0, -kInf},       {-0.0, -kInf}, {kInf, kInf},  {-kInf, kNaN}, {-1.0, kNaN},
        {-0x1p-1074, kNaN}, {kNaN, kNaN},  {-kNaN, kNaN}, {1.0, 0.0},
    };
    // A NaN result may have either sign and any payload. Other results are compared as bits, so
    // log10(1) has to be +0.0, which an ordinary comparison could not tell from -0.0.
    for (const Case& c : cases) {
        const double got = exactLog10(c.x);
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(got)) << "log10(" << c.x << ") = " << got;
        } else {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(c.expected))
                << "log10(" << c.x << ") = " << got;
        }
    }
}

TEST(ExactLog10, ExactPowersOfTenGiveExactIntegers) {
    double p = 1.0;  // 10^k is exact in a double for k <= 22
    // Multiplying by ten step by step adds no error here, because each product up to 10^22 is
    // itself a double.
    for (int k = 0; k <= 22; ++k, p *= 10.0)
        EXPECT_EQ(exactLog10(p), double(k)) << "k = " << k;
}

// ---- sin and cos ------------------------------------------------------------

// The doubles nearest to multiples of pi/2 lose the most bits in reduction.
double nearMultipleOfHalfPi(Rng& g) {
    const long double halfPi = 1.5707963267948966192313216916397514L;
    // At most 2^20, so the argument stays below 2^20 x 1.5708, about 1.65 million and under 2^21.
    const double k = double(1 + g.bits() % (1u << 20));
    // The product is formed in long double and rounded once, which gives a double very close to
    // the multiple. The reduced argument is then tiny and made up of bits that a less precise pi/2
    // would lose.
    return double(k * halfPi) * (g.bits() & 1 ? 1.0 : -1.0);
}

const std::vector<UnaryRange>& trigRanges() {
    // Built once and used by both tests. With the seeds fixed as well, sine and cosine are
    // measured on the same arguments.
    static const std::vector<UnaryRange> ranges = {
        {"filter frequencies (0, 10)", 300000, [](Rng& g) { return g.uniform(0.0, 10.0); }},
        {"[-1e5, 1e5]", 200000, [](Rng& g) { return g.uniform(-1e5, 1e5); }},
        {"2^-30 .. pi/4", 50000, [](Rng& g) { return g.logUniform(0x1p-30, 0.785); }},
        {"near multiples of pi/2 below 2^21", 50000, nearMultipleOfHalfPi},
        {"every binade, subnormals too", 2098 * 40,
         [](Rng& g) {
             const double x = g.inBinade(int(g.bits() % 2098) - 1074);
             return g.bits() & 1 ? -x : x;
         }},
    };
    return ranges;
}

TEST(ExactSinCos, SinWithinOneUlp) {
    checkUnary(
        "exactSin", exactSin, [](long double x) { return std::sin(x); }, trigRanges());
}

TEST(ExactSinCos, CosWithinOneUlp) {
    checkUnary(
        "exactCos", exactCos, [](long double x) { return std::cos(x); }, trigRanges());
}

// Arguments hard for argument reduction, with their correctly rounded sines
// and cosines computed in 4000-bit arithmetic: the double closest to a
// multiple of pi/2 (6381956970095103 * 2^797, remainder 2^-60.9), the largest
// double, the doubles nearest pi, 2 pi and 2^19 pi, and large integers.
TEST(ExactSinCos, HardReductionCases) {
    struct Case {
        double x;
        double sin;
        double cos;
    };
    // In the last row 103993 is very nearly 33102 pi. The multiple is even, so the cosine is close
    // to +1 and the sine is only about -1.9e-5.
    const Case cases[] = {
        {0x1.6ac5b262ca1ffp+849, 0x1p+0, -0x1.14ae72e6ba22fp-61},
        {0x1.fffffffffffffp+1023, 0x1.452fc98b34e97p-8, -0x1.fffe62ecfab75p-1},
        {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53, -0x1p+0},
        {0x1.921fb54442d18p+2, -0x1.1a62633145c07p-52, 0x1p+0},
        {0x1.921fb54442d18p+20, -0x1.1a62633145c07p-34, 0x1p+0},
        {0x1p+1023, 0x1.205248cbdb76p-1, -0x1.a719f26c232bfp-1},
        {0x1.8p+52, 0x1.98819da1d2e44p-6, -0x1.ffd7408a65c2ep-1},
        {103993.0, -0x1.40efdf1eb8de7p-16, 0x1.fffffffe6da77p-1},
    };
    for (const Case& c : cases) {
        // Exact equality, stricter than the sweeps: on these arguments the correctly rounded
        // double is required.
        EXPECT_EQ(exactSin(c.x), c.sin) << std::hexfloat << "sin(" << c.x << ")";
        EXPECT_EQ(exactCos(c.x), c.cos) << std::hexfloat << "cos(" << c.x << ")";
        EXPECT_EQ(exactSin(-c.x), -c.sin) << std::hexfloat << "sin(" << -c.x << ")";
    }
}

TEST(ExactSinCos, SymmetryIsExact) {
    Rng g(77);
    for (int i = 0; i < 20000; ++i) {
        // Alternates between ordinary angles and magnitudes from the whole range of doubles, so
        // both small and huge reductions are checked.
        const double x = i % 2 ? g.uniform(0.0, 20.0) : g.inBinade(int(g.bits() % 2098) - 1074);
        EXPECT_EQ(exactSin(-x), -exactSin(x)) << std::hexfloat << x;
        EXPECT_EQ(exactCos(-x), exactCos(x)) << std::hexfloat << x;
    }
}

TEST(ExactSinCos, SpecialValues) {
    // Ordinary comparison treats both zeros as equal; the bits show that sine keeps the sign of
    // its zero.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(exactSin(0.0)), std::bit_cast<std::uint64_t>(0.0));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(exactSin(-0.0)), std::bit_cast<std::uint64_t>(-0.0));
    EXPECT_EQ(exactCos(0.0), 1.0);
    EXPECT_EQ(exactCos(-0.0), 1.0);
    // The cubic term of the sine is far below the smallest double, so the result is the argument
    // itself and not zero.
    EXPECT_EQ(exactSin(0x1p-1074), 0x1p-1074);
    EXPECT_EQ(exactCos(0x1p-1074), 1.0);
    for (double x : {kInf, -kInf, kNaN, -kNaN}) {
        EXPECT_TRUE(std::isnan(exactSin(x))) << x;
        EXPECT_TRUE(std::isnan(exactCos(x))) << x;
    }
}

// ---- pow ----------------------------------------------------------------------

struct BinaryRange {
    const char* name;
    int count;
    void (*draw)(Rng&, double&, double&);
};

TEST(ExactPow, WithinOneUlp) {
    const std::vector<BinaryRange> ranges = {
        {"10^y, y in [-10, 10]", 300000,
         [](Rng& g, double& x, double& y) {
             x = 10.0;
             y = g.uniform(-10.0, 10.0);
         }},
        {"10^((90 - t) / 20), float t in [1, 60]", 100000,
         [](Rng& g, double& x, double& y) {
             x = 10.0;
             // The float rounding is part of the case: t is rounded to float first and the rest is
             // done in double. The exponents run from 1.5 to about 4.45.
             y = (90.0 - double(float(g.uniform(1.0, 60.0)))) / 20.0;
         }},
        {"10^y near overflow and underflow", 50000,
         [](Rng& g, double& x, double& y) {
             x = 10.0;
             // The largest double is about 10^308.25, so the top of this range overflows and must
             // give infinity exactly. The bottom, 10^-323.5, still rounds to the smallest
             // subnormal.
             y = g.bits() & 1 ? g.uniform(300.0, 308.3) : g.uniform(-323.5, -300.0);
         }},
        {"x in [0.01, 100], y in [-50, 50]", 200000,
         [](Rng& g, double& x, double& y) {
             x = g.logUniform(0.01, 100.0);
             y = g.uniform(-50.0, 50.0);
         }},
        {"x near 1, |y log x| up to 700", 100000,
         [](Rng& g, double& x, double& y) {
             x = 1.0 + (g.bits() & 1 ? 1.0 : -1.0) * g.logUniform(0x1p-45, 0x1p-4);
             // Drawing y log x first and dividing keeps the result between e^-700 and e^700. With
             // x within 2^-45 of 1, y can reach about 2.5e16, so a small error in the logarithm is
             // greatly magnified.
             y = g.uniform(-700.0, 700.0) / std::log(x);
         }},
        {"any positive x, |y log x| up to 745", 150000,
         [](Rng& g, double& x, double& y) {
             x = g.inBinade(int(g.bits() % 2098) - 1074);
             // e^709 is just below the overflow limit and e^-745 lies at the last subnormal, so
             // the results cover almost the whole range of doubles.
             y = g.uniform(-745.0, 709.0) / std::log(x);
         }},
        {"negative x, integer y", 50000,
         [](Rng& g, double& x, double& y) {
             x = -g.logUniform(0.1, 10.0);
             // Integers from -100 to 100, since a negative base with a fractional exponent would
             // give NaN. Odd and even values both occur, so the sign is tested too.
             y = double(int(g.bits() % 201) - 100);
         }},
    };
    Measure all;
    std::uint64_t seed = 1;
    for (const BinaryRange& r : ranges) {
        Rng rng(0xb0b0000 + seed++);
        Measure m;
        for (int i = 0; i < r.count; ++i) {
            double x, y;
            r.draw(rng, x, y);
            m.add(exactPow(x, y), std::pow((long double)x, (long double)y), x, y);
        }
        m.print("exactPow", r.name, true);
        EXPECT_LT(m.maxUlp, 1.0) << r.name << std::hexfloat << " at (" << m.worstA << ", " << m.worstB << ")";
        all.merge(m);
    }
    all.print("exactPow", "all of the above", true);
}

TEST(ExactPow, ExactResultsAreExact) {
    double p = 1.0;
    for (int k = 0; k <= 22; ++k, p *= 10.0)
        EXPECT_EQ(exactPow(10.0, double(k)), p) << "k = " << k;
    // Covers each power of two a double can hold, subnormals included. ldexp builds the expected
    // value exactly.
    for (int k = -1074; k <= 1023; ++k)
        ASSERT_EQ(exactPow(2.0, double(k)), std::ldexp(1.0, k)) << "k = " << k;
    Rng g(5);
    for (int i = 0; i < 20000; ++i) {
        const double x = g.logUniform(1e-300, 1e300);
        // An exponent of 1 must return the base unchanged, so the path through the logarithm and
        // back may not cost even the last bit.
        ASSERT_EQ(exactPow(x, 1.0), x) << std::hexfloat << x;
    }
}

TEST(ExactPow, SpecialValues) {
    struct Case {
        double x, y, expected;
    };
    // From 2^53 on every double is an even integer, so -1 gives +1 there, while 2^52 + 1 is still
    // odd. 2^-1075 lies exactly halfway between 0 and the smallest subnormal, and the tie goes to
    // the even one, 0.
    const Case cases[] = {
        // x^0 = 1 and 1^y = 1, even for NaN.
        {kNaN, 0.0, 1.0},
        {kNaN, -0.0, 1.0},
        {kInf, 0.0, 1.0},
        {-kInf, -0.0, 1.0},
        {0.0, 0.0, 1.0},
        {-2.0, 0.0, 1.0},
        {1.0, kNaN, 1.0},
        {1.0, kInf, 1.0},
        {1.0, -kInf, 1.0},
        {1.0, -3.5, 1.0},
        {kNaN, 2.0, kNaN},
        {2.0, kNaN, kNaN},
        {-1.0, kNaN, kNaN},
        // Zero base.
        {0.0, -3.0, kInf},
        {-0.0, -3.0, -kInf},
        {-0.0, -2.0, kInf},
        {-0.0, -0.5, kInf},
        {0.0, -kInf, kInf},
        {-0.0, -kInf, kInf},
        {0.0, 3.0, 0.0},
        {-0.0, 3.0, -0.0},
        {-0.0, 2.0, 0.0},
        {-0.0, 0.5, 0.0},
        {-0.0, kInf, 0.0},
        {0.0, 0x1p60, 0.0},
        // Infinite exponent.
        {-1.0, kInf, 1.0},
        {-1.0, -kInf, 1.0},
        {0.5, -kInf, kInf},
        {-0.5, -kInf, kInf},
        {2.0, -kInf, 0.0},
        {-2.0, -kInf, 0.0},
        {0.5, kInf, 0.0},
        {-0.5, kInf, 0.0},
        {2.0, kInf, kInf},
        {-2.0, kInf, kInf},
        // Infinite base.
        {-kInf, -3.0, -0.0},
        {-kInf, -2.0, 0.0},
        {-kInf, -0.5, 0.0},
        {-kInf, 3.0, -kInf},
        {-kInf, 2.0, kInf},
        {-kInf, 0.5, kInf},
        {kInf, -1.0, 0.0},
        {kInf, 0.5, kInf},
        {kInf, 0x1p-1074, kInf},
        // Negative base: integer exponents only, sign from parity.
        {-2.0, 0.5, kNaN},
        {-8.0, 1.0 / 3.0, kNaN},
        {-2.0, 3.0, -8.0},
        {-2.0, 2.0, 4.0},
        {-2.0, -1.0, -0.5},
        {-1.0, 0x1p53, 1.0},
        {-1.0, 0x1p53 + 2.0, 1.0},
        {-1.0, 0x1p52 + 1.0, -1.0},
        {-1.0, 1e300, 1.0},
        // Overflow and underflow keep the sign of odd powers.
        {10.0, 309.0, kInf},
        {10.0, -400.0, 0.0},
        {-10.0, 309.0, -kInf},
        {-10.0, -401.0, -0.0},
        {-10.0, 310.0, kInf},
        {2.0, 1e300, kInf},
        {0.5, 1e300, 0.0},
        {2.0, -1e300, 0.0},
        {1.0000001, 1e300, kInf},
        {0.9999999, 1e300, 0.0},
        {2.0, 1024.0, kInf},
        {2.0, -1075.0, 0.0},
        {0x1p-1074, 0.5, 0x1p-537},
        {0x1p-1074, -1.0, kInf},
    };
    for (const Case& c : cases) {
        const double got = exactPow(c.x, c.y);
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(got)) << "pow(" << c.x << ", " << c.y << ") = " << got;
        } else {
            // Bits again, because many of these cases differ only in the sign of a zero.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(c.expected))
                << std::hexfloat << "pow(" << c.x << ", " << c.y << ") = " << got << ", expected " << c.expected;
        }
    }
}

}  // namespace

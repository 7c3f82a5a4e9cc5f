// Elementary functions from IEEE-754 basic operations only.
//
// Every function here is built from +, -, *, /, comparisons, exact integer
// conversions and bit manipulation of doubles, so that it gives the same bits
// under glibc and under both MinGW runtimes. The file must be compiled with
// -ffp-contract=off (and SSE2 arithmetic on 32-bit x86): the error-free
// transformations below (two-sum, Dekker's product) rely on every operation
// being rounded exactly once to binary64.
//
// The constant tables and polynomial coefficients are written as hex-float
// literals. They were computed offline in multiple-precision arithmetic:
// table values are correctly rounded, polynomial coefficients come from a
// Chebyshev fit whose error (with the rounded coefficients) is noted beside
// each polynomial.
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
double scaleByPow2(double x, int e)
{
    if (e > 1023) {
        x *= 0x1p1023;
        e -= 1023;
        if (e > 1023) {
            x *= 0x1p1023;
            e -= 1023;
            if (e > 1023) e = 1023;
        }
    } else if (e < -1022) {
        // Keep the intermediate normal (2^-1022 * 2^53), so that only the
        // last multiplication can round.
        x *= 0x1p-969;
        e += 969;
        if (e < -1022) {
            x *= 0x1p-969;
            e += 969;
            if (e < -1022) e = -1022;
        }
    }
    return x * pow2(e);
}

// An integer 0 <= v < 2^52 as a double, exactly.
inline double smallIntToDouble(u64 v) { return fromBits(0x4330000000000000u | v) - 0x1p52; }

// Error-free transformations. s + e == a + b exactly.
inline void twoSum(double a, double b, double& s, double& e)
{
    s = a + b;
    const double bb = s - a;
    e = (a - (s - bb)) + (b - bb);
}

// As twoSum, valid when |a| >= |b| or a == 0.
inline void fastTwoSum(double a, double b, double& s, double& e)
{
    s = a + b;
    e = b - (s - a);
}

// Veltkamp split: hi has at most 26 significant bits, hi + lo == a.
inline void split(double a, double& hi, double& lo)
{
    const double c = 134217729.0 * a;  // 2^27 + 1
    hi = c - (c - a);
    lo = a - hi;
}

// Dekker's product: p + e == a * b exactly (barring underflow and overflow).
inline void twoProd(double a, double b, double& p, double& e)
{
    p = a * b;
    double ah, al, bh, bl;
    split(a, ah, al);
    split(b, bh, bl);
    e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
}

// As twoProd for a * a.
inline void twoSquare(double a, double& p, double& e)
{
    p = a * a;
    double ah, al;
    split(a, ah, al);
    e = ((ah * ah - p) + 2.0 * ah * al) + al * al;
}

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

constexpr u64 kLogOffset = 0x3fe6100000000000u;

struct Log10Entry {
    double invc;  // about 1 / (centre of the sub-interval), 8 bits
    double hi;    // log10(1/invc) on a 2^-43 grid
    double lo;    // log10(1/invc) - hi
};

constexpr Log10Entry kLog10Table[128] = {
    {0x1.72p0, -0x1.479a07d3b6p-3, -0x1.0450b28e96c14p-45},
    {0x1.7p0, -0x1.42c7e7fe4p-3, 0x1.ff1d22abd8abep-46},
    {0x1.6ep0, -0x1.3def0e6dfep-3, 0x1.ec57bfda94556p-49},
    {0x1.6cp0, -0x1.390f6844a1p-3, 0x1.1f3f58aab6cd6p-45},
    {0x1.6ap0, -0x1.3428e25401p-3, 0x1.a4b127307ee7bp-45},
    {0x1.68p0, -0x1.2f3b691c5ap-3, -0x1.7c697e103ceaap-56},
    {0x1.66p0, -0x1.2a46e8ca7cp-3, 0x1.759aa8c8a1f1cp-45},
    {0x1.64p0, -0x1.254b4d35e8p-3, 0x1.61f143538008cp-46},
    {0x1.62p0, -0x1.204881dee8p-3, -0x1.ddd54b04da9d8p-45},
    {0x1.6p0, -0x1.1b3e71ec95p-3, 0x1.0a888999b6bep-48},
    {0x1.5ep0, -0x1.162d082acap-3, 0x1.7838c72e86b79p-46},
    {0x1.5cp0, -0x1.11142f0811p-3, -0x1.ab7239d8727bbp-46},
    {0x1.5ap0, -0x1.0bf3d0937cp-3, -0x1.070f0bd0341b7p-45},
    {0x1.58p0, -0x1.06cbd67a6cp-3, -0x1.db2a2c6287ecp-46},
    {0x1.58p0, -0x1.06cbd67a6cp-3, -0x1.db2a2c6287ecp-46},
    {0x1.56p0, -0x1.019c2a064bp-3, -0x1.219c5e9d9a0e2p-45},
    {0x1.54p0, -0x1.f8c9683468p-4, -0x1.9084e03494e7dp-48},
    {0x1.52p0, -0x1.ee4aba611p-4, 0x1.bf71dec67fbefp-45},
    {0x1.5p0, -0x1.e3bc1ab0e2p-4, 0x1.8070aa756b03ep-46},
    {0x1.4ep0, -0x1.d91d5866aap-4, -0x1.33718bd9b0a89p-45},
    {0x1.4cp0, -0x1.ce6e41e464p-4, 0x1.2d85bc180e427p-47},
    {0x1.4ap0, -0x1.c3aea4a5c6p-4, -0x1.dfd3a3737ef69p-45},
    {0x1.4ap0, -0x1.c3aea4a5c6p-4, -0x1.dfd3a3737ef69p-45},
    {0x1.48p0, -0x1.b8de4d3ab4p-4, 0x1.340511b402e0ap-47},
    {0x1.46p0, -0x1.adfd07416cp-4, 0x1.f902891596119p-48},
    {0x1.44p0, -0x1.a30a9d609ep-4, -0x1.fd38503305afcp-45},
    {0x1.42p0, -0x1.9806d9414ap-4, -0x1.04b9039947bb3p-47},
    {0x1.42p0, -0x1.9806d9414ap-4, -0x1.04b9039947bb3p-47},
    {0x1.4p0, -0x1.8cf1838864p-4, -0x1.019365163f2fcp-45},
    {0x1.3ep0, -0x1.81ca63d05ap-4, -0x1.12609c6134ff5p-46},
    {0x1.3cp0, -0x1.769140a252p-4, -0x1.bf253b3c8f51cp-46},
    {0x1.3cp0, -0x1.769140a252p-4, -0x1.bf253b3c8f51cp-46},
    {0x1.3ap0, -0x1.6b45df6f3ep-4, -0x1.64ac8706aa63bp-47},
    {0x1.38p0, -0x1.5fe80488bp-4, 0x1.606adb567e739p-45},
    {0x1.36p0, -0x1.5477731974p-4, 0x1.7b786f3ec11dcp-48},
    {0x1.36p0, -0x1.5477731974p-4, 0x1.7b786f3ec11dcp-48},
    {0x1.34p0, -0x1.48f3ed1df4p-4, -0x1.1f6bc109076dp-45},
    {0x1.32p0, -0x1.3d5d335c54p-4, 0x1.d0e6a0f629baep-45},
    {0x1.3p0, -0x1.31b3055c48p-4, 0x1.dcffc97be8c9cp-45},
    {0x1.3p0, -0x1.31b3055c48p-4, 0x1.dcffc97be8c9cp-45},
    {0x1.2ep0, -0x1.25f5215eb6p-4, 0x1.ad88356812e52p-46},
    {0x1.2cp0, -0x1.1a23445502p-4, 0x1.fa8fcc861603fp-46},
    {0x1.2cp0, -0x1.1a23445502p-4, 0x1.fa8fcc861603fp-46},
    {0x1.2ap0, -0x1.0e3d29d812p-4, 0x1.3433b54d3ce1cp-45},
    {0x1.28p0, -0x1.02428c1f08p-4, -0x1.5ea6bc2bc8c2cp-52},
    {0x1.28p0, -0x1.02428c1f08p-4, -0x1.5ea6bc2bc8c2cp-52},
    {0x1.26p0, -0x1.ec6647eb58p-5, -0x1.0108fa031185ap-46},
    {0x1.24p0, -0x1.d41d5164fcp-5, 0x1.34c5fe7714dfp-45},
    {0x1.24p0, -0x1.d41d5164fcp-5, 0x1.34c5fe7714dfp-45},
    {0x1.22p0, -0x1.bba9a058ep-5, 0x1.3df2b4349e5dcp-48},
    {0x1.2p0, -0x1.a30a9d60ap-5, 0x1.0163d7e67d282p-45},
    {0x1.2p0, -0x1.a30a9d60ap-5, 0x1.0163d7e67d282p-45},
    {0x1.1ep0, -0x1.8a3fadeb84p-5, -0x1.fce4ebb4f9ed9p-47},
    {0x1.1cp0, -0x1.71483427d4p-5, 0x1.56731e1eeffap-45},
    {0x1.1cp0, -0x1.71483427d4p-5, 0x1.56731e1eeffap-45},
    {0x1.1ap0, -0x1.58238eeb34p-5, -0x1.3da7bf5153dfbp-45},
    {0x1.1ap0, -0x1.58238eeb34p-5, -0x1.3da7bf5153dfbp-45},
    {0x1.18p0, -0x1.3ed1199a6p-5, 0x1.bdafc8ad828b8p-45},
    {0x1.16p0, -0x1.25502c0fc4p-5, 0x1.d68ffc4a50425p-46},
    {0x1.16p0, -0x1.25502c0fc4p-5, 0x1.d68ffc4a50425p-46},
    {0x1.14p0, -0x1.0ba01a817p-5, -0x1.5f1d45244f437p-60},
    {0x1.14p0, -0x1.0ba01a817p-5, -0x1.5f1d45244f437p-60},
    {0x1.12p0, -0x1.e3806acbdp-6, -0x1.63c35e7d67688p-48},
    {0x1.12p0, -0x1.e3806acbdp-6, -0x1.63c35e7d67688p-48},
    {0x1.1p0, -0x1.af5f92b01p-6, 0x1.9f05921f59258p-46},
    {0x1.0ep0, -0x1.7adc3df3bp-6, -0x1.ff81b980714c6p-46},
    {0x1.0ep0, -0x1.7adc3df3bp-6, -0x1.ff81b980714c6p-46},
    {0x1.0cp0, -0x1.45f4f5acb8p-6, -0x1.7c0eed3c4bd2bp-47},
    {0x1.0cp0, -0x1.45f4f5acb8p-6, -0x1.7c0eed3c4bd2bp-47},
    {0x1.0ap0, -0x1.10a83a8448p-6, 0x1.3885ee7f550ap-46},
    {0x1.0ap0, -0x1.10a83a8448p-6, 0x1.3885ee7f550ap-46},
    {0x1.08p0, -0x1.b5e908eb1p-7, -0x1.bc807cba7f8dap-46},
    {0x1.08p0, -0x1.b5e908eb1p-7, -0x1.bc807cba7f8dap-46},
    {0x1.06p0, -0x1.49b085144p-7, -0x1.b41e70df8592fp-46},
    {0x1.06p0, -0x1.49b085144p-7, -0x1.b41e70df8592fp-46},
    {0x1.04p0, -0x1.b9476a4fcp-8, -0x1.a21db136b482ep-45},
    {0x1.02p0, -0x1.bafd4722p-9, -0x1.ed2665c1ba949p-45},
    {0x1.02p0, -0x1.bafd4722p-9, -0x1.ed2665c1ba949p-45},
    {0x1p0, 0x0p0, 0x0p0},
    {0x1p0, 0x0p0, 0x0p0},
    {0x1.fcp-1, 0x1.be76bd77cp-9, -0x1.6079e5269431bp-46},
    {0x1.f8p-1, 0x1.c03a80ae6p-8, -0x1.fac7d2ae08e4fp-48},
    {0x1.f4p-1, 0x1.51824c758p-7, 0x1.fabf59b5d80b8p-45},
    {0x1.fp-1, 0x1.c3d083778p-7, 0x1.310272fe17537p-45},
    {0x1.ecp-1, 0x1.1b85d6045p-6, -0x1.65201646ebccdp-46},
    {0x1.eap-1, 0x1.3881a7b818p-6, 0x1.f3cbd9c5111b1p-47},
    {0x1.e6p-1, 0x1.72d4956cap-6, 0x1.0336603c83b1bp-45},
    {0x1.e2p-1, 0x1.ada2e8e3e8p-6, -0x1.5c85cc3231fcdp-45},
    {0x1.dep-1, 0x1.e8eeb09f3p-6, -0x1.26ac877784097p-47},
    {0x1.dap-1, 0x1.125d0432ecp-5, -0x1.df23ed2ebe477p-45},
    {0x1.d8p-1, 0x1.21681b5c8cp-5, 0x1.09ac6c218cde8p-48},
    {0x1.d4p-1, 0x1.3faf7c663p-5, 0x1.83662f181f53fp-47},
    {0x1.dp-1, 0x1.5e3966b7e8p-5, 0x1.2951bb9cd2fb7p-45},
    {0x1.cep-1, 0x1.6d97ab3ba4p-5, 0x1.e102ef6681f47p-45},
    {0x1.cap-1, 0x1.8c878eeb04p-5, 0x1.0744e2ea4f128p-45},
    {0x1.c8p-1, 0x1.9c197abfp-5, 0x1.badcf3d6e4566p-46},
    {0x1.c4p-1, 0x1.bb7209d1e4p-5, -0x1.b1aad42a57f54p-45},
    {0x1.cp-1, 0x1.db11ed766cp-5, -0x1.40bcd23c3e44cp-45},
    {0x1.bep-1, 0x1.eafd05035cp-5, -0x1.626d2c723bf3bp-48},
    {0x1.bap-1, 0x1.0585283764p-4, 0x1.77c3e779b9fcfp-48},
    {0x1.b8p-1, 0x1.0d966cc65p-4, 0x1.f3735158d42c3p-49},
    {0x1.b4p-1, 0x1.1dd5460c8cp-4, -0x1.d227d61f9e88dp-45},
    {0x1.b2p-1, 0x1.2603072a26p-4, -0x1.f74be7c4de292p-50},
    {0x1.bp-1, 0x1.2e3a740b78p-4, 0x1.d288560689912p-53},
    {0x1.acp-1, 0x1.3ec6ad5408p-4, -0x1.e5e3b38ac267ap-46},
    {0x1.aap-1, 0x1.471ba8a7dep-4, 0x1.5b873a39e56dcp-47},
    {0x1.a6p-1, 0x1.57e3d47c3ap-4, 0x1.ef5f3c10990f4p-45},
    {0x1.a4p-1, 0x1.605735ee98p-4, 0x1.7c3cf23a17d9fp-46},
    {0x1.a2p-1, 0x1.68d4eaf26ep-4, -0x1.02359c584ac3cp-45},
    {0x1.9ep-1, 0x1.79efb57b1p-4, -0x1.ff281b9601ce6p-46},
    {0x1.9cp-1, 0x1.828cfed29ap-4, 0x1.0a581f3edc493p-47},
    {0x1.9ap-1, 0x1.8b350364c6p-4, 0x1.2b9da13d5c8cbp-47},
    {0x1.98p-1, 0x1.93e7de0fc4p-4, -0x1.80743406505e6p-48},
    {0x1.94p-1, 0x1.a56e8325f6p-4, -0x1.bc8889d0fe1ap-47},
    {0x1.92p-1, 0x1.ae4285509ap-4, -0x1.5e950adf89934p-45},
    {0x1.9p-1, 0x1.b721cd1716p-4, -0x1.03ad4133e8c4cp-45},
    {0x1.8ep-1, 0x1.c00c776722p-4, 0x1.72a4e1d198491p-46},
    {0x1.8ap-1, 0x1.d204698cb4p-4, 0x1.5e533080ecf32p-47},
    {0x1.88p-1, 0x1.db11ed766ap-4, 0x1.7e865b8783768p-45},
    {0x1.86p-1, 0x1.e42b4c16cap-4, 0x1.5e50ff38d4de9p-45},
    {0x1.84p-1, 0x1.ed50a4a26ep-4, 0x1.5f7ef576ada0cp-45},
    {0x1.82p-1, 0x1.f68216c9ccp-4, 0x1.c9a3bd0891bccp-46},
    {0x1.8p-1, 0x1.ffbfc2bbc8p-4, -0x1.ff229f20ed3d2p-46},
    {0x1.7ep-1, 0x1.0484e4942bp-3, -0x1.6f30673aae7efp-45},
    {0x1.7ap-1, 0x1.0de1b56357p-3, -0x1.3eea49e637bb3p-45},
    {0x1.78p-1, 0x1.1299a4fb3ep-3, 0x1.82c6326f70b35p-46},
    {0x1.76p-1, 0x1.175805d158p-3, 0x1.f04d633b79054p-45},
    {0x1.74p-1, 0x1.1c1ce9955cp-3, 0x1.8b891b6d05a73p-48},
};

struct LnEntry {
    double hi;  // log(1/invc) on a 2^-42 grid
    double lo;  // log(1/invc) - hi
};

constexpr LnEntry kLnTable[128] = {
    {-0x1.792a55fdd4p-2, -0x1.e89f057691feap-44},
    {-0x1.739d7f6bbdp-2, -0x1.a7389314feb5p-52},
    {-0x1.6e08eaa2bap-2, -0x1.e38c139318d71p-46},
    {-0x1.686c81e9b1p-2, -0x1.2bb110af84054p-44},
    {-0x1.62c82f2b9cp-2, -0x1.e54bdbd7c8a98p-44},
    {-0x1.5d1bdbf581p-2, 0x1.8d6bdc9c7c238p-44},
    {-0x1.5767717456p-2, 0x1.64ead9524d7cap-44},
    {-0x1.51aad872ep-2, 0x1.f4bd8db0a7cc1p-44},
    {-0x1.4be5f95778p-2, 0x1.d7c92cd9ad824p-44},
    {-0x1.4618bc21c6p-2, 0x1.3d82f484c84ccp-46},
    {-0x1.404308686ap-2, -0x1.f8ef43049f7d3p-44},
    {-0x1.3a64c55694p-2, -0x1.7a71cbcd735dp-44},
    {-0x1.347dd9a988p-2, 0x1.5594dd4c58092p-45},
    {-0x1.2e8e2bae12p-2, 0x1.67b1e99b72bd8p-45},
    {-0x1.2e8e2bae12p-2, 0x1.67b1e99b72bd8p-45},
    {-0x1.2895a13de8p-2, -0x1.a8d7ad24c13fp-44},
    {-0x1.22941fbcf8p-2, 0x1.a6976f5eb0963p-44},
    {-0x1.1c898c169ap-2, 0x1.81410e5c62affp-44},
    {-0x1.1675cababap-2, -0x1.8380e731f55c4p-44},
    {-0x1.1058bf9ae5p-2, 0x1.4ab9d817d52cdp-44},
    {-0x1.0a324e2739p-2, -0x1.c6bee7ef4030ep-47},
    {-0x1.0402594b4dp-2, -0x1.036b89ef42d7fp-48},
    {-0x1.0402594b4dp-2, -0x1.036b89ef42d7fp-48},
    {-0x1.fb9186d5e4p-3, 0x1.d572aab993c87p-47},
    {-0x1.ef0adcbdc6p-3, 0x1.b26b79c86af24p-45},
    {-0x1.e27076e2bp-3, 0x1.a342c2af0003cp-44},
    {-0x1.d5c216b4fcp-3, 0x1.1ba91bbca681bp-45},
    {-0x1.d5c216b4fcp-3, 0x1.1ba91bbca681bp-45},
    {-0x1.c8ff7c79aap-3, 0x1.7794f689f8434p-45},
    {-0x1.bc286742d8p-3, -0x1.9ac53f39d121cp-44},
    {-0x1.af3c94e80cp-3, 0x1.a4e633fcd9066p-52},
    {-0x1.af3c94e80cp-3, 0x1.a4e633fcd9066p-52},
    {-0x1.a23bc1fe2cp-3, 0x1.539cd91dc9f0bp-44},
    {-0x1.9525a9cf46p-3, 0x1.297137d9f158fp-44},
    {-0x1.87fa06520cp-3, -0x1.22120401202fcp-44},
    {-0x1.87fa06520cp-3, -0x1.22120401202fcp-44},
    {-0x1.7ab890210ep-3, 0x1.bdb9072534a58p-45},
    {-0x1.6d60fe719ep-3, 0x1.bc6e557134767p-44},
    {-0x1.5ff3070a7ap-3, 0x1.8586f183bebf2p-44},
    {-0x1.5ff3070a7ap-3, 0x1.8586f183bebf2p-44},
    {-0x1.526e5e3a1cp-3, 0x1.790ba37fc5238p-44},
    {-0x1.44d2b6ccb8p-3, 0x1.70cc16135783cp-46},
    {-0x1.44d2b6ccb8p-3, 0x1.70cc16135783cp-46},
    {-0x1.371fc201e8p-3, -0x1.ee8779b2d8abcp-44},
    {-0x1.29552f82p-3, 0x1.5b967f4471dfcp-44},
    {-0x1.29552f82p-3, 0x1.5b967f4471dfcp-44},
    {-0x1.1b72ad52f6p-3, -0x1.e80a41811a396p-45},
    {-0x1.0d77e7cd08p-3, -0x1.cb2cd2ee2f482p-44},
    {-0x1.0d77e7cd08p-3, -0x1.cb2cd2ee2f482p-44},
    {-0x1.fec9131dcp-4, 0x1.54555d1ae6607p-44},
    {-0x1.e27076e2bp-4, 0x1.a342c2af0003cp-45},
    {-0x1.e27076e2bp-4, 0x1.a342c2af0003cp-45},
    {-0x1.c5e548f5bcp-4, -0x1.d0c57585fbe06p-46},
    {-0x1.a926d3a4acp-4, -0x1.563650bd22a9cp-44},
    {-0x1.a926d3a4acp-4, -0x1.563650bd22a9cp-44},
    {-0x1.8c345d6318p-4, -0x1.b20f5acb42a66p-44},
    {-0x1.8c345d6318p-4, -0x1.b20f5acb42a66p-44},
    {-0x1.6f0d28ae58p-4, 0x1.4b4641b664613p-44},
    {-0x1.51b073f06p-4, -0x1.83f69278e686ap-44},
    {-0x1.51b073f06p-4, -0x1.83f69278e686ap-44},
    {-0x1.341d7961bcp-4, -0x1.1d0929983761p-44},
    {-0x1.341d7961bcp-4, -0x1.1d0929983761p-44},
    {-0x1.16536eea38p-4, 0x1.47c5e768fa309p-46},
    {-0x1.16536eea38p-4, 0x1.47c5e768fa309p-46},
    {-0x1.f0a30c0118p-5, 0x1.d599e83368e91p-45},
    {-0x1.b42dd71198p-5, 0x1.c827ae5d6704cp-46},
    {-0x1.b42dd71198p-5, 0x1.c827ae5d6704cp-46},
    {-0x1.77458f633p-5, 0x1.181dce586af09p-44},
    {-0x1.77458f633p-5, 0x1.181dce586af09p-44},
    {-0x1.39e87b9fe8p-5, -0x1.eafd480ad9015p-44},
    {-0x1.39e87b9fe8p-5, -0x1.eafd480ad9015p-44},
    {-0x1.f829b0e78p-6, -0x1.980267c7e09e4p-45},
    {-0x1.f829b0e78p-6, -0x1.980267c7e09e4p-45},
    {-0x1.7b91b07d6p-6, 0x1.3b955b602ace4p-44},
    {-0x1.7b91b07d6p-6, 0x1.3b955b602ace4p-44},
    {-0x1.fc0a8b0fcp-7, -0x1.f1e7cf6d3a69cp-50},
    {-0x1.fe02a6b1p-8, -0x1.9e23f0dda40e4p-46},
    {-0x1.fe02a6b1p-8, -0x1.9e23f0dda40e4p-46},
    {0x0p0, 0x0p0},
    {0x0p0, 0x0p0},
    {0x1.010157588p-7, 0x1.bce251998b506p-44},
    {0x1.020565893p-6, 0x1.611d27c8e8417p-44},
    {0x1.8492528c9p-6, -0x1.aa0ba325a0c34p-45},
    {0x1.0415d89e78p-5, -0x1.dddc7f461c516p-44},
    {0x1.466aed42ep-5, -0x1.c167375bdfd28p-45},
    {0x1.67c94f2d48p-5, 0x1.dac20827cca0cp-44},
    {0x1.aaef2d0fbp-5, 0x1.0fc1a353bb42ep-45},
    {0x1.eea31c0068p-5, 0x1.c3dd83606d891p-44},
    {0x1.1973bd1464p-4, 0x1.566d154f930b3p-44},
    {0x1.3bdf5a7d2p-4, -0x1.19bd0ad125895p-44},
    {0x1.4d3115d208p-4, -0x1.53a2582f4e1efp-48},
    {0x1.700d30aeacp-4, 0x1.c1e8da99ded32p-49},
    {0x1.9335e5d594p-4, 0x1.3115c3abd47dap-45},
    {0x1.a4e7640b1cp-4, -0x1.e42b6b94407c8p-47},
    {0x1.c885801bc4p-4, 0x1.646d1c65aacd3p-45},
    {0x1.da72763844p-4, 0x1.a89401fa71733p-46},
    {0x1.fe89139dbcp-4, 0x1.56594d82f7a82p-44},
    {0x1.1178e8227ep-3, 0x1.1ef78ce2d07f2p-45},
    {0x1.1aa2b7e24p-3, -0x1.1ac38dde3b366p-44},
    {0x1.2d1610c868p-3, 0x1.39d6ccb81b4a1p-47},
    {0x1.365fcb015ap-3, -0x1.fd3a0afb9691bp-44},
    {0x1.4913d8333cp-3, -0x1.53e43558124c4p-44},
    {0x1.527e5e4a1cp-3, -0x1.4e60b8d4b411dp-44},
    {0x1.5bf406b544p-3, -0x1.27023eb68981cp-46},
    {0x1.6f0128b756p-3, 0x1.577390d31ef0fp-44},
    {0x1.7898d85444p-3, 0x1.8e67be3dbaf3fp-44},
    {0x1.8beafeb39p-3, -0x1.73d54aae92cd1p-47},
    {0x1.95a5adcf7p-3, 0x1.7f22858a0ff6fp-47},
    {0x1.9f6c40708ap-3, -0x1.337d94bcd3f43p-44},
    {0x1.b31d8575bcp-3, 0x1.c794e562a63cbp-44},
    {0x1.bd087383bep-3, -0x1.d4bc4595412b6p-45},
    {0x1.c6ffbc6fp-3, 0x1.ee138d3a69d43p-44},
    {0x1.d1037f2656p-3, -0x1.84a7e75b6f6e4p-47},
    {0x1.e530effe72p-3, -0x1.fdbdbb13f7c18p-44},
    {0x1.ef5ade4ddp-3, -0x1.a211565bb8e11p-51},
    {0x1.f991c6cb3cp-3, -0x1.90d04cd7cc834p-44},
    {0x1.01eae5626cp-2, 0x1.a43dcfade85aep-44},
    {0x1.0c42d67616p-2, 0x1.7188b163ceae9p-45},
    {0x1.1178e8227ep-2, 0x1.1ef78ce2d07f2p-44},
    {0x1.16b5ccbadp-2, -0x1.23299042d74bfp-44},
    {0x1.1bf99635a7p-2, -0x1.1ac89575c2125p-44},
    {0x1.214456d0ecp-2, -0x1.caf0428b728a3p-44},
    {0x1.269621134ep-2, -0x1.1b61f10522625p-44},
    {0x1.2bef07cdc9p-2, 0x1.a9cfa4a5004f4p-45},
    {0x1.36b6776be1p-2, 0x1.16ecdb0f177c8p-46},
    {0x1.3c25277333p-2, 0x1.83b54b606bd5cp-46},
    {0x1.419b423d5fp-2, -0x1.ce379226de3ecp-44},
    {0x1.4718dc271cp-2, 0x1.06c18fb4c14c5p-44},
};

constexpr double kLog10Of2Hi = 0x1.34413509f78p-2;   // 42 bits
constexpr double kLog10Of2Lo = 0x1.fef311f12b358p-46;
constexpr double kLn2Hi = 0x1.62e42fefa38p-1;        // 42 bits
constexpr double kLn2Lo = 0x1.ef35793c7673p-45;
constexpr double kInvLn10Hi = 0x1.bcb7b18p-2;    // 26 bits
constexpr double kInvLn10Lo = -0x1.6c8d78e6acaa4p-29;

// log10(1 + r) - r / ln(10) = r^2 * (B0 + B1 r + ... + B6 r^6) for
// |r| < 0.006, with an error below 2^-64 relative to log10(x).
constexpr double kB0 = -0x1.bcb7b1526e50ep-3;
constexpr double kB1 = 0x1.287a7636f4366p-3;
constexpr double kB2 = -0x1.bcb7b1526ebep-4;
constexpr double kB3 = 0x1.63c62771e7a2cp-4;
constexpr double kB4 = -0x1.287a75902d695p-4;
constexpr double kB5 = 0x1.fc458e877898p-5;
constexpr double kB6 = -0x1.bd342927def4p-5;

// log(1 + r) = r - r^2/2 + r^3 * (C0 + C1 r + ... + C6 r^6), absolute error
// below 2^-77 for |r| < 0.006.
constexpr double kC0 = 0x1.5555555555555p-2;
constexpr double kC1 = -0x1.0000000000007p-2;
constexpr double kC2 = 0x1.999999999a0aap-3;
constexpr double kC3 = -0x1.55555551f9ea8p-3;
constexpr double kC4 = 0x1.24924877bb2e6p-3;
constexpr double kC5 = -0x1.00030f92e6ad8p-3;
constexpr double kC6 = 0x1.c79d7887ab70cp-4;

struct LogArgument {
    double r;  // z * invc - 1, exact
    int k;     // binary exponent
    int index; // sub-interval
};

// Splits a positive normal double given by its bits.
inline LogArgument logArgument(u64 ix, int extraExponent)
{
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
void lnDoubleDouble(double x, double& hi, double& lo)
{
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

struct Exp2Entry {
    double hi;
    double lo;
};

constexpr Exp2Entry kExp2Table[128] = {
    {0x1p0, 0x0p0},
    {0x1.0163da9fb3335p0, 0x1.b61299ab8cdb7p-54},
    {0x1.02c9a3e778061p0, -0x1.19083535b085dp-56},
    {0x1.04315e86e7f85p0, -0x1.0a31c1977c96ep-54},
    {0x1.059b0d3158574p0, 0x1.d73e2a475b465p-55},
    {0x1.0706b29ddf6dep0, -0x1.c91dfe2b13c27p-55},
    {0x1.0874518759bc8p0, 0x1.186be4bb284ffp-57},
    {0x1.09e3ecac6f383p0, 0x1.1487818316136p-54},
    {0x1.0b5586cf9890fp0, 0x1.8a62e4adc610bp-54},
    {0x1.0cc922b7247f7p0, 0x1.01edc16e24f71p-54},
    {0x1.0e3ec32d3d1a2p0, 0x1.03a1727c57b53p-59},
    {0x1.0fb66affed31bp0, -0x1.b9bedc44ebd7bp-57},
    {0x1.11301d0125b51p0, -0x1.6c51039449b3ap-54},
    {0x1.12abdc06c31ccp0, -0x1.1b514b36ca5c7p-58},
    {0x1.1429aaea92dep0, -0x1.32fbf9af1369ep-54},
    {0x1.15a98c8a58e51p0, 0x1.2406ab9eeab0ap-55},
    {0x1.172b83c7d517bp0, -0x1.19041b9d78a76p-55},
    {0x1.18af9388c8deap0, -0x1.11023d1970f6cp-54},
    {0x1.1a35beb6fcb75p0, 0x1.e5b4c7b4968e4p-55},
    {0x1.1bbe084045cd4p0, -0x1.95386352ef607p-54},
    {0x1.1d4873168b9aap0, 0x1.e016e00a2643cp-54},
    {0x1.1ed5022fcd91dp0, -0x1.1df98027bb78cp-54},
    {0x1.2063b88628cd6p0, 0x1.dc775814a8495p-55},
    {0x1.21f49917ddc96p0, 0x1.2a97e9494a5eep-55},
    {0x1.2387a6e756238p0, 0x1.9b07eb6c70573p-54},
    {0x1.251ce4fb2a63fp0, 0x1.ac155bef4f4a4p-55},
    {0x1.26b4565e27cddp0, 0x1.2bd339940e9d9p-55},
    {0x1.284dfe1f56381p0, -0x1.a4c3a8c3f0d7ep-54},
    {0x1.29e9df51fdee1p0, 0x1.612e8afad1255p-55},
    {0x1.2b87fd0dad99p0, -0x1.10adcd6381aa4p-59},
    {0x1.2d285a6e4030bp0, 0x1.0024754db41d5p-54},
    {0x1.2ecafa93e2f56p0, 0x1.1ca0f45d52383p-56},
    {0x1.306fe0a31b715p0, 0x1.6f46ad23182e4p-55},
    {0x1.32170fc4cd831p0, 0x1.a9ce78e18047cp-55},
    {0x1.33c08b26416ffp0, 0x1.32721843659a6p-54},
    {0x1.356c55f929ff1p0, -0x1.b5cee5c4e4628p-55},
    {0x1.371a7373aa9cbp0, -0x1.63aeabf42eae2p-54},
    {0x1.38cae6d05d866p0, -0x1.e958d3c9904bdp-54},
    {0x1.3a7db34e59ff7p0, -0x1.5e436d661f5e3p-56},
    {0x1.3c32dc313a8e5p0, -0x1.efff8375d29c3p-54},
    {0x1.3dea64c123422p0, 0x1.ada0911f09ebcp-55},
    {0x1.3fa4504ac801cp0, -0x1.7d023f956f9f3p-54},
    {0x1.4160a21f72e2ap0, -0x1.ef3691c309278p-58},
    {0x1.431f5d950a897p0, -0x1.1c7dde35f7999p-55},
    {0x1.44e086061892dp0, 0x1.89b7a04ef80dp-59},
    {0x1.46a41ed1d0057p0, 0x1.c944bd1648a76p-54},
    {0x1.486a2b5c13cdp0, 0x1.3c1a3b69062fp-56},
    {0x1.4a32af0d7d3dep0, 0x1.9cb62f3d1be56p-54},
    {0x1.4bfdad5362a27p0, 0x1.d4397afec42e2p-56},
    {0x1.4dcb299fddd0dp0, 0x1.8ecdbbc6a7833p-54},
    {0x1.4f9b2769d2ca7p0, -0x1.4b309d25957e3p-54},
    {0x1.516daa2cf6642p0, -0x1.f768569bd93efp-55},
    {0x1.5342b569d4f82p0, -0x1.07abe1db13cadp-55},
    {0x1.551a4ca5d920fp0, -0x1.d689cefede59bp-55},
    {0x1.56f4736b527dap0, 0x1.9bb2c011d93adp-54},
    {0x1.58d12d497c7fdp0, 0x1.295e15b9a1de8p-55},
    {0x1.5ab07dd485429p0, 0x1.6324c054647adp-54},
    {0x1.5c9268a5946b7p0, 0x1.c4b1b816986a2p-60},
    {0x1.5e76f15ad2148p0, 0x1.ba6f93080e65ep-54},
    {0x1.605e1b976dc09p0, -0x1.3e2429b56de47p-54},
    {0x1.6247eb03a5585p0, -0x1.383c17e40b497p-54},
    {0x1.6434634ccc32p0, -0x1.c483c759d8933p-55},
    {0x1.6623882552225p0, -0x1.bb60987591c34p-54},
    {0x1.68155d44ca973p0, 0x1.038ae44f73e65p-57},
    {0x1.6a09e667f3bcdp0, -0x1.bdd3413b26456p-54},
    {0x1.6c012750bdabfp0, -0x1.2895667ff0b0dp-56},
    {0x1.6dfb23c651a2fp0, -0x1.bbe3a683c88abp-57},
    {0x1.6ff7df9519484p0, -0x1.83c0f25860ef6p-55},
    {0x1.71f75e8ec5f74p0, -0x1.16e4786887a99p-55},
    {0x1.73f9a48a58174p0, -0x1.0a8d96c65d53cp-54},
    {0x1.75feb564267c9p0, -0x1.0245957316dd3p-54},
    {0x1.780694fde5d3fp0, 0x1.866b80a02162dp-54},
    {0x1.7a11473eb0187p0, -0x1.41577ee04992fp-55},
    {0x1.7c1ed0130c132p0, 0x1.f124cd1164dd6p-54},
    {0x1.7e2f336cf4e62p0, 0x1.05d02ba15797ep-56},
    {0x1.80427543e1a12p0, -0x1.27c86626d972bp-54},
    {0x1.82589994cce13p0, -0x1.d4c1dd41532d8p-54},
    {0x1.8471a4623c7adp0, -0x1.8d684a341cdfbp-55},
    {0x1.868d99b4492edp0, -0x1.fc6f89bd4f6bap-54},
    {0x1.88ac7d98a6699p0, 0x1.994c2f37cb53ap-54},
    {0x1.8ace5422aa0dbp0, 0x1.6e9f156864b27p-54},
    {0x1.8cf3216b5448cp0, -0x1.0d55e32e9e3aap-56},
    {0x1.8f1ae99157736p0, 0x1.5cc13a2e3976cp-55},
    {0x1.9145b0b91ffc6p0, -0x1.dd6792e582524p-54},
    {0x1.93737b0cdc5e5p0, -0x1.75fc781b57ebcp-57},
    {0x1.95a44cbc8520fp0, -0x1.64b7c96a5f039p-56},
    {0x1.97d829fde4e5p0, -0x1.d185b7c1b85d1p-54},
    {0x1.9a0f170ca07bap0, -0x1.173bd91cee632p-54},
    {0x1.9c49182a3f09p0, 0x1.c7c46b071f2bep-56},
    {0x1.9e86319e32323p0, 0x1.824ca78e64c6ep-56},
    {0x1.a0c667b5de565p0, -0x1.359495d1cd533p-54},
    {0x1.a309bec4a2d33p0, 0x1.6305c7ddc36abp-54},
    {0x1.a5503b23e255dp0, -0x1.d2f6edb8d41e1p-54},
    {0x1.a799e1330b358p0, 0x1.bcb7ecac563c7p-54},
    {0x1.a9e6b5579fdbfp0, 0x1.0fac90ef7fd31p-54},
    {0x1.ac36bbfd3f37ap0, -0x1.f9234cae76cdp-55},
    {0x1.ae89f995ad3adp0, 0x1.7a1cd345dcc81p-54},
    {0x1.b0e07298db666p0, -0x1.bdef54c80e425p-54},
    {0x1.b33a2b84f15fbp0, -0x1.2805e3084d708p-57},
    {0x1.b59728de5593ap0, -0x1.c71dfbbba6de3p-54},
    {0x1.b7f76f2fb5e47p0, -0x1.5584f7e54ac3bp-56},
    {0x1.ba5b030a1064ap0, -0x1.efcd30e54292ep-54},
    {0x1.bcc1e904bc1d2p0, 0x1.23dd07a2d9e84p-55},
    {0x1.bf2c25bd71e09p0, -0x1.efdca3f6b9c73p-54},
    {0x1.c199bdd85529cp0, 0x1.11065895048ddp-55},
    {0x1.c40ab5fffd07ap0, 0x1.b4537e083c60ap-54},
    {0x1.c67f12e57d14bp0, 0x1.2884dff483cadp-54},
    {0x1.c8f6d9406e7b5p0, 0x1.1acbc48805c44p-56},
    {0x1.cb720dcef9069p0, 0x1.503cbd1e949dbp-56},
    {0x1.cdf0b555dc3fap0, -0x1.dd83b53829d72p-55},
    {0x1.d072d4a07897cp0, -0x1.cbc3743797a9cp-54},
    {0x1.d2f87080d89f2p0, -0x1.d487b719d8578p-54},
    {0x1.d5818dcfba487p0, 0x1.2ed02d75b3707p-55},
    {0x1.d80e316c98398p0, -0x1.11ec18beddfe8p-54},
    {0x1.da9e603db3285p0, 0x1.c2300696db532p-54},
    {0x1.dd321f301b46p0, 0x1.2da5778f018c3p-54},
    {0x1.dfc97337b9b5fp0, -0x1.1a5cd4f184b5cp-54},
    {0x1.e264614f5a129p0, -0x1.7b627817a1496p-54},
    {0x1.e502ee78b3ff6p0, 0x1.39e8980a9cc8fp-55},
    {0x1.e7a51fbc74c83p0, 0x1.2d522ca0c8de2p-54},
    {0x1.ea4afa2a490dap0, -0x1.e9c23179c2893p-54},
    {0x1.ecf482d8e67f1p0, -0x1.c93f3b411ad8cp-54},
    {0x1.efa1bee615a27p0, 0x1.dc7f486a4b6bp-54},
    {0x1.f252b376bba97p0, 0x1.3a1a5bf0d8e43p-54},
    {0x1.f50765b6e454p0, 0x1.9d3e12dd8a18bp-54},
    {0x1.f7bfdad9cbe14p0, -0x1.dbb12d006350ap-54},
    {0x1.fa7c1819e90d8p0, 0x1.74853f3a5931ep-55},
    {0x1.fd3c22b8f71f1p0, 0x1.2eb74966579e7p-57},
};

constexpr double kInvLn2x128 = 0x1.71547652b82fep+7;
constexpr double kLn2Over128Hi = 0x1.62e42fefcp-8;  // 35 bits
constexpr double kLn2Over128Lo = -0x1.c610ca86c3899p-44;

// exp(u) - 1 - u = u^2 * (D0 + D1 u + D2 u^2 + D3 u^3) for |u| <= 0.0028,
// absolute error below 2^-63.
constexpr double kD0 = 0x1.fffffffffff51p-2;
constexpr double kD1 = 0x1.5555555555523p-3;
constexpr double kD2 = 0x1.55555ae8e1f8p-5;
constexpr double kD3 = 0x1.11111440cf238p-7;

// exp(hi + lo) for |hi| <= 1000, |lo| <= 2^-40 |hi|.
double expDoubleDouble(double hi, double lo)
{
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

constexpr double kPiOver4 = 0x1.921fb54442d18p-1;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kPiOver2Hi = 0x1.921fb54442d18p0;
constexpr double kPiOver2Lo = 0x1.1a62633145c07p-54;
// pi/2 = kPio2A + kPio2B + kPio2C + kPio2D + O(2^-159); the first three have
// 33 significant bits so that n * part is exact for n < 2^20.
constexpr double kPio2A = 0x1.921fb544p0;
constexpr double kPio2B = 0x1.0b4611a6p-34;
constexpr double kPio2C = 0x1.3198a2ep-69;
constexpr double kPio2D = 0x1.b839a252049c1p-104;

// Bits of 2/pi, most significant first: 2/pi = sum kTwoOverPiBits[t] 2^(-32(t+1)).
constexpr u32 kTwoOverPiBits[40] = {
    0xa2f9836e, 0x4e441529, 0xfc2757d1, 0xf534ddc0,
    0xdb629599, 0x3c439041, 0xfe5163ab, 0xdebbc561,
    0xb7246e3a, 0x424dd2e0, 0x06492eea, 0x09d1921c,
    0xfe1deb1c, 0xb129a73e, 0xe88235f5, 0x2ebb4484,
    0xe99c7026, 0xb45f7e41, 0x3991d639, 0x835339f4,
    0x9c845f8b, 0xbdf9283b, 0x1ff897ff, 0xde05980f,
    0xef2f118b, 0x5a0a6d1f, 0x6d367ecf, 0x27cb09b7,
    0x4f463f66, 0x9e5fea2d, 0x7527bac7, 0xebe5f17b,
    0x3d0739f7, 0x8a5292ea, 0x6bfb5fb1, 0x1f8d5d08,
    0x56033046, 0xfc7b6bab, 0xf0cfbc20, 0x9af4361d,
};

struct Reduced {
    double hi;
    double lo;
    int quadrant;  // n mod 4
};

Reduced reduceMedium(double ax)
{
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
inline u64 bitsBelow(const u32 (&p)[9], int pos)
{
    const int low = pos - 64;
    const int limb = low >> 5;
    const int shift = low & 31;
    const u64 word = static_cast<u64>(p[limb]) | (static_cast<u64>(p[limb + 1]) << 32);
    if (shift == 0) return word;
    return (word >> shift) | (static_cast<u64>(p[limb + 2]) << (64 - shift));
}

Reduced reduceLarge(double ax)
{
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
        if (f2 == 0 && ++f1 == 0) ++f0;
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
    if (f0 == 0) return out;  // cannot happen for a double argument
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

inline Reduced reduce(double ax)
{
    return ax < 0x1p20 ? reduceMedium(ax) : reduceLarge(ax);
}

// sin(y) = y - y^3/6 + y^5 (E0 + E1 z + ... + E5 z^5), z = y^2, |y| <= pi/4;
// error below 2^-64 relative to y.
constexpr double kE0 = 0x1.1111111111111p-7;
constexpr double kE1 = -0x1.a01a01a019ed6p-13;
constexpr double kE2 = 0x1.71de3a550cb5fp-19;
constexpr double kE3 = -0x1.ae6455342204ep-26;
constexpr double kE4 = 0x1.61225b396fddfp-33;
constexpr double kE5 = -0x1.ab93fa4af9d21p-41;
constexpr double kMinusSixthHi = -0x1.5555555555555p-3;
constexpr double kMinusSixthLo = -0x1.5555555555555p-57;

// cos(y) = 1 - z/2 + z^2/24 + z^3 (F0 + F1 z + ... + F5 z^5), absolute error
// below 2^-66.
constexpr double kF0 = -0x1.6c16c16c16c17p-10;
constexpr double kF1 = 0x1.a01a01a019f8ap-16;
constexpr double kF2 = -0x1.27e4fb775f63p-22;
constexpr double kF3 = 0x1.1eed8e6c47f12p-29;
constexpr double kF4 = -0x1.93957de487338p-37;
constexpr double kF5 = 0x1.abe6c8659290cp-45;
constexpr double kTwentyFourthHi = 0x1.5555555555555p-5;
constexpr double kTwentyFourthLo = 0x1.5555555555555p-59;

// sin(yh + yl). The cubic term is carried in double-double so that only the
// final addition rounds at the level of the result's last bit.
double sinKernel(double yh, double yl)
{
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
double cosKernel(double yh, double yl)
{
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

IntegerKind integerKind(u64 iy)
{
    const int e = static_cast<int>((iy >> 52) & 0x7ff) - 1023;
    if (e < 0) return (iy << 1) == 0 ? IntegerKind::Even : IntegerKind::NotInteger;
    if (e >= 53) return IntegerKind::Even;
    const int fracBits = 52 - e;
    if (fracBits > 0 && (iy & ((u64{1} << fracBits) - 1)) != 0) return IntegerKind::NotInteger;
    const u64 mant = (iy & kMantMask) | (u64{1} << 52);
    return ((mant >> fracBits) & 1) ? IntegerKind::Odd : IntegerKind::Even;
}

}  // namespace

double exactSin(double x)
{
    const u64 ix = bitsOf(x);
    const u64 ax = ix & ~kSignMask;
    if (ax >= kExpMask) return x - x;  // NaN for NaN and infinities
    if (ax < 0x3e40000000000000u) return x;  // |x| < 2^-27: sin x rounds to x
    if (fromBits(ax) <= kPiOver4) return sinKernel(x, 0.0);
    const Reduced y = reduce(fromBits(ax));
    double v;
    switch (y.quadrant) {
    case 0: v = sinKernel(y.hi, y.lo); break;
    case 1: v = cosKernel(y.hi, y.lo); break;
    case 2: v = -sinKernel(y.hi, y.lo); break;
    default: v = -cosKernel(y.hi, y.lo); break;
    }
    return (ix & kSignMask) ? -v : v;
}

double exactCos(double x)
{
    const u64 ax = bitsOf(x) & ~kSignMask;
    if (ax >= kExpMask) return x - x;
    if (ax < 0x3e40000000000000u) return 1.0;  // |x| < 2^-27: cos x rounds to 1
    if (fromBits(ax) <= kPiOver4) return cosKernel(fromBits(ax), 0.0);
    const Reduced y = reduce(fromBits(ax));
    switch (y.quadrant) {
    case 0: return cosKernel(y.hi, y.lo);
    case 1: return -sinKernel(y.hi, y.lo);
    case 2: return -cosKernel(y.hi, y.lo);
    default: return sinKernel(y.hi, y.lo);
    }
}

double exactLog10(double x)
{
    u64 ix = bitsOf(x);
    int extra = 0;
    if (ix - 0x0010000000000000u >= kExpMask - 0x0010000000000000u) [[unlikely]] {
        // Zero, subnormal, negative, infinite or NaN.
        if ((ix << 1) == 0) return -kInf;
        if (ix == kExpMask) return x;              // +inf
        if ((ix << 1) > (kExpMask << 1)) return x + x;  // NaN, quietened
        if (ix & kSignMask) return kNaN;           // negative, including -inf
        ix = bitsOf(x * 0x1p52);                   // subnormal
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

double exactPow(double base, double exponent)
{
    const u64 ix = bitsOf(base);
    const u64 iy = bitsOf(exponent);
    const u64 ax = ix & ~kSignMask;
    const u64 ay = iy & ~kSignMask;

    if (ay == 0) return 1.0;         // x^0 = 1, even for NaN x
    if (ix == kOneBits) return 1.0;  // 1^y = 1, even for NaN y
    if (ax > kExpMask || ay > kExpMask) return base + exponent;  // NaN
    if (ay == kExpMask) {
        // y = +-inf: 1 for |x| = 1, otherwise 0 or inf by |x| against 1.
        if (ax == kOneBits) return 1.0;
        const bool growing = (ax > kOneBits) == ((iy & kSignMask) == 0);
        return growing ? kInf : 0.0;
    }

    bool negate = false;
    if (ix & kSignMask) {
        const IntegerKind kind = integerKind(iy);
        if (kind == IntegerKind::NotInteger && ax != 0 && ax != kExpMask) return kNaN;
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

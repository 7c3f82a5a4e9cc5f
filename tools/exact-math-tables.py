# Computes the constant tables and polynomial coefficients of engine/ExactMath.cpp in
# multiple-precision arithmetic (python3-mpmath) and writes them as hex-float literals
# into a file of their own, engine/ExactMathTables.inc.
#
# usage: exact-math-tables.py [--check] [FILE]
#   FILE     the file to write (default: engine/ExactMathTables.inc of this tree)
#   --check  write nothing: exit 1, showing the difference, when FILE is not what
#            this tool makes (a CTest test runs this)
# The choices and error bounds found on the way go to standard error.
import difflib, os, struct, sys
from mpmath import mp, mpf, log10, log, sin, cos, exp, sqrt, pi, chebyfit, floor, nint, ldexp, frexp, fabs
mp.prec = 600

def bits2d(b): return struct.unpack('<d', struct.pack('<Q', b))[0]
def d2bits(d): return struct.unpack('<Q', struct.pack('<d', d))[0]
def rnd_bits(v, nbits):
    """round mpf v to nbits significant bits (nearest), returned as float (exact)"""
    if v == 0: return 0.0
    m, e = frexp(v)          # v = m*2^e, 0.5<=|m|<1
    q = nint(ldexp(m, nbits))
    return float(ldexp(q, e - nbits))
def rnd_grid(v, lsb_exp):
    return float(ldexp(nint(ldexp(v, -lsb_exp)), lsb_exp))
def hx(d):
    """d as a hex-float literal without trailing zero digits (0x1p0, -0x1.8p-3, 0x1.7p+7)"""
    mant, exponent = float.hex(d).split('p')
    mant = mant.rstrip('0').rstrip('.')
    return mant + 'p' + ('0' if int(exponent) == 0 else exponent)
def nbits(d):
    if d == 0: return 0
    m = d2bits(abs(d)) & ((1<<52)-1) | (1<<52)
    while m % 2 == 0: m//=2
    return m.bit_length()
def ulp(d):
    e = frexp(mpf(d))[1]
    return mpf(2)**(e-53)

out = []
def emit(s=""): out.append(s)
def const(name, value, note=None):
    emit("constexpr double %s = %s;%s" % (name, hx(value), "  // " + note if note else ""))

# ---------- log tables ----------
OFF = 0x3fe6100000000000
N = 128
LN10 = log(10)
inv = []
rmin_all, rmax_all = mpf(0), mpf(0)
central = None
rows10, rowsln = [], []
for i in range(N):
    a = bits2d(OFF + i*(1<<45)); b = bits2d(OFF + (i+1)*(1<<45) - 1)
    if a <= 1.0 <= b:
        c = 1.0; central = i
    else:
        ideal = 2/(mpf(a)+mpf(b))
        m, e = frexp(ideal)
        cands = [float(ldexp(floor(ldexp(m, 8)) + d, e - 8)) for d in (0, 1)]
        if abs(ideal - 1) < mpf(2)**-6: cands.append(1.0)
        best = None
        for cc in cands:
            if nbits(cc) > 8: continue
            ok = True; cost = mpf(0)
            for jj in range(65):
                zz = mpf(a) + (mpf(b)-mpf(a))*jj/64
                rr = zz*cc - 1
                if abs(rr) >= mpf(2)**-7: ok = False
                cost = max(cost, rr*rr/abs(log10(zz)))
            if not ok: continue
            # head must dominate the linear term unless it is zero
            rm_ = max(abs(mpf(a)*cc-1), abs(mpf(b)*cc-1))
            if cc != 1.0 and abs(log10(mpf(cc))) <= rm_/LN10*1.01: continue
            if best is None or cost < best[0]: best = (cost, cc)
        c = best[1]
        print(i, float(best[0]), c, file=sys.stderr) if abs(i-central if central else 100) < 3 or i in (77,78) else None
    assert nbits(c) <= 8
    r1 = mpf(a)*c - 1; r2 = mpf(b)*c - 1
    rmin_all = min(rmin_all, r1); rmax_all = max(rmax_all, r2)
    assert max(abs(r1), abs(r2)) < mpf(2)**-7
    # exactness of r on the product grid
    if c != 1.0:
        gz = min(ulp(a), ulp(b)); gc = ulp(c) * 2**45
        assert max(abs(r1),abs(r2)) / (gz*gc) < 2**53, i
    T10 = -log10(mpf(c)); Tln = -log(mpf(c))
    t10h = rnd_grid(T10, -43); t10l = float(T10 - mpf(t10h))
    tlnh = rnd_grid(Tln, -42); tlnl = float(Tln - mpf(tlnh))
    rm = max(abs(r1), abs(r2))
    if t10h != 0:
        assert abs(t10h) > rm / LN10 * 1.01, (i, t10h, rm)
        assert abs(tlnh) > rm * 1.01, i
    rows10.append((c, t10h, t10l)); rowsln.append((tlnh, tlnl))
print("central", central, "r range", float(rmin_all), float(rmax_all), file=sys.stderr)

emit("constexpr std::uint64_t kLogOffset = 0x%016xu;" % OFF)
emit()
emit("// Sub-interval %d holds 1 and has invc = 1." % central)
emit("constexpr Log10Entry kLog10Table[%d] = {" % N)
for (c,h,l) in rows10:
    emit("    {%s, %s, %s}," % (hx(c), hx(h), hx(l)))
emit("};")
emit()
emit("constexpr LnEntry kLnTable[%d] = {" % N)
for (h,l) in rowsln:
    emit("    {%s, %s}," % (hx(h), hx(l)))
emit("};")
emit()

L2 = log10(mpf(2)); L2h = rnd_bits(L2, 42); L2l = float(L2 - mpf(L2h))
Ln2 = log(mpf(2)); Ln2h = rnd_bits(Ln2, 42); Ln2l = float(Ln2 - mpf(Ln2h))
A1 = 1/LN10; A1h = rnd_bits(A1, 26); A1l = float(A1 - mpf(A1h))
const("kLog10Of2Hi", L2h, "42 bits"); const("kLog10Of2Lo", L2l)
const("kLn2Hi", Ln2h, "42 bits"); const("kLn2Lo", Ln2l)
const("kInvLn10Hi", A1h, "26 bits"); const("kInvLn10Lo", A1l)

# Fits f on [lo, hi] with a polynomial of degree deg and, when prefix is given,
# writes its coefficients, lowest first, as prefix0, prefix1, ...
def fit(f, lo, hi, deg, name, prefix=None, weight=lambda x: 1):
    cs, err = chebyfit(f, [lo, hi], deg+1, error=True)
    cs = [float(c) for c in cs][::-1]   # lowest first
    # measure error with rounded coefficients
    M = 4000; worst = mpf(0)
    for j in range(M+1):
        x = lo + (hi-lo)*j/M
        p = mpf(0)
        for c in reversed(cs): p = p*x + mpf(c)
        e = abs(p - f(x)) * weight(x)
        worst = max(worst, e)
    err_text = "2^%.1f" % float(log(worst, 2)) if worst > 0 else "0"
    print(name, "deg", deg, "max weighted err " + err_text, file=sys.stderr)
    if prefix:
        emit()
        emit("// %s0 .. %s%d: degree %d on [%s, %s], largest weighted error %s with these coefficients." %
             (prefix, prefix, deg, deg, mp.nstr(lo, 6), mp.nstr(hi, 6), err_text))
        for j, c in enumerate(cs):
            const("%s%d" % (prefix, j), c)
    return cs

mp.prec = 400
lo_r = rmin_all*mpf('1.001'); hi_r = rmax_all*mpf('1.001')
def f10(r):
    if abs(r) < mpf(10)**-60: return -1/(2*LN10) + r/(3*LN10)
    return (log10(1+r) - r/LN10)/r**2
fit(f10, lo_r, hi_r, 6, "P10", "kB", weight=lambda r: r*r/ (abs(r)/LN10 + mpf('0.0017')*(0 if abs(r)<1e-300 else 1) ) if r != 0 else 0)
def fln(r):
    if abs(r) < mpf(10)**-60: return mpf(1)/3 - r/4
    return (log(1+r) - r + r*r/2)/r**3
fit(fln, lo_r, hi_r, 6, "Qln", "kC", weight=lambda r: abs(r)**3)

# sin / cos on z = y^2
zmax = (pi/4 + mpf(2)**-20)**2
def qs(z):
    if z < mpf(10)**-60: return mpf(1)/120
    y = sqrt(z); return (sin(y)/y - 1 + z/6)/z**2
def rc(z):
    if z < mpf(10)**-60: return -mpf(1)/720
    y = sqrt(z); return (cos(y) - 1 + z/2 - z*z/24)/z**3
fit(qs, mpf(0), zmax, 5, "Qsin", "kE", weight=lambda z: z*z)
fit(rc, mpf(0), zmax, 5, "Rcos", "kF", weight=lambda z: z**3)
S1 = -mpf(1)/6; S1h = float(S1); S1l = float(S1 - mpf(S1h))
C24 = mpf(1)/24; C24h = float(C24); C24l = float(C24 - mpf(C24h))
emit()
const("kMinusSixthHi", S1h); const("kMinusSixthLo", S1l)
const("kTwentyFourthHi", C24h); const("kTwentyFourthLo", C24l)

# exp
L128 = Ln2/128
ehalf = L128/2 * mpf('1.01')
def fe(r):
    if abs(r) < mpf(10)**-60: return mpf(1)/2 + r/6
    return (exp(r) - 1 - r)/r**2
fit(fe, -ehalf, ehalf, 3, "Pexp", "kD", weight=lambda r: r*r)
fit(fe, -ehalf, ehalf, 4, "Pexp4", weight=lambda r: r*r)
L128h = rnd_bits(L128, 35); L128l = float(L128 - mpf(L128h)); Inv128 = float(1/L128)
emit()
const("kInvLn2x128", Inv128)
const("kLn2Over128Hi", L128h, "35 bits"); const("kLn2Over128Lo", L128l)
emit()
emit("// 2^(j / 128) = hi + lo.")
emit("constexpr Exp2Entry kExp2Table[128] = {")
for j in range(128):
    v = mpf(2)**(mpf(j)/128); h = float(v); l = float(v - mpf(h))
    emit("    {%s, %s}," % (hx(h), hx(l)))
emit("};")
emit()

# trig reduction constants
mp.prec = 1600
P2 = pi/2
C1 = rnd_bits(P2, 33); C2 = rnd_bits(P2 - C1, 33); C3 = rnd_bits(P2 - C1 - C2, 33); C4 = float(P2 - C1 - C2 - C3)
rest = P2 - C1 - C2 - C3 - C4
print("CW residual 2^%.1f" % float(log(abs(rest),2)), file=sys.stderr)
PIO2H = float(P2); PIO2L = float(P2 - PIO2H); INV = float(2/pi)
const("kTwoOverPi", INV)
const("kPiOver2Hi", PIO2H); const("kPiOver2Lo", PIO2L)
emit("// pi/2 in four parts, the first three of 33 significant bits.")
const("kPio2A", C1); const("kPio2B", C2); const("kPio2C", C3); const("kPio2D", C4)
W = 40
big = int(floor((2/pi) * mpf(2)**(32*W)))
words = [(big >> (32*(W-1-t))) & 0xffffffff for t in range(W)]
emit()
emit("// The first %d bits of 2/pi, most significant first." % (32 * W))
emit("constexpr std::uint32_t kTwoOverPiBits[%d] = {" % W)
for t in range(0, W, 8):
    emit("    " + " ".join("0x%08x," % w for w in words[t:t+8]))
emit("};")

HEADER = """\
// Generated by tools/exact-math-tables.py: do not edit, run the tool.
//
// The tables and polynomial coefficients of engine/ExactMath.cpp, computed in
// multiple-precision arithmetic: table values are correctly rounded,
// coefficients come from Chebyshev fits. Included inside ExactMath.cpp's
// anonymous namespace, after the entry types it declares.
"""
text = HEADER + "\n".join(out) + "\n"
args = sys.argv[1:]
check = "--check" in args
args = [a for a in args if a != "--check"]
path = args[0] if args else os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "engine",
                                                           "ExactMathTables.inc"))
if check:
    try:
        with open(path) as f:
            current = f.read()
    except OSError as e:
        sys.exit("%s: %s" % (path, e.strerror))
    if current != text:
        sys.stdout.writelines(difflib.unified_diff(current.splitlines(True), text.splitlines(True),
                                                   path, "tools/exact-math-tables.py"))
        sys.exit("%s is not what tools/exact-math-tables.py makes: run the tool to remake it" % path)
    print("%s matches tools/exact-math-tables.py" % path)
else:
    with open(path, "w") as f:
        f.write(text)

#include "engine/core/DetMath.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

// The methods are the classic ones of the freely distributable fdlibm (Sun
// Microsystems, 1993): reduction by pi/2 in three parts (Cody and Waite), and
// minimax polynomials on the reduced interval. Only +, -, *, / and sqrt are
// used, never a library's transcendental function, and the build keeps the
// compiler from fusing a multiplication into an addition (-ffp-contract=off),
// so each operation is rounded once, as IEEE 754 prescribes, on every machine.

namespace engine::mathf {

namespace {

constexpr double kPi = 3.14159265358979311600e+00;
constexpr double kPiLo = 1.22464679914735317720e-16;  // pi - kPi
constexpr double kPio2 = 1.57079632679489655800e+00;
constexpr double kPio4 = 7.85398163397448278999e-01;

// sin on [-pi/4, pi/4]; x + y is the argument, y its tail (0 when exact).
double KernelSin(double x, double y, bool hasTail) {
    constexpr double S1 = -1.66666666666666324348e-01;
    constexpr double S2 = 8.33333333332248946124e-03;
    constexpr double S3 = -1.98412698298579493134e-04;
    constexpr double S4 = 2.75573137070700676789e-06;
    constexpr double S5 = -2.50507602534068634195e-08;
    constexpr double S6 = 1.58969099521155010221e-10;
    const double z = x * x;
    const double w = z * z;
    const double r = S2 + z * (S3 + z * S4) + z * w * (S5 + z * S6);
    const double v = z * x;
    if (!hasTail) return x + v * (S1 + z * r);
    return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

// cos on [-pi/4, pi/4].
double KernelCos(double x, double y) {
    constexpr double C1 = 4.16666666666666019037e-02;
    constexpr double C2 = -1.38888888888741095749e-03;
    constexpr double C3 = 2.48015872894767294178e-05;
    constexpr double C4 = -2.75573143513906633035e-07;
    constexpr double C5 = 2.08757232129817482790e-09;
    constexpr double C6 = -1.13596475577881948265e-11;
    const double z = x * x;
    double w = z * z;
    const double r = z * (C1 + z * (C2 + z * C3)) + w * w * (C4 + z * (C5 + z * C6));
    const double hz = 0.5 * z;
    w = 1.0 - hz;
    return w + (((1.0 - w) - hz) + (z * r - x * y));
}

int BiasedExponent(double x) { return static_cast<int>((std::bit_cast<uint64_t>(x) >> 52) & 0x7ff); }

// x = n * pi/2 + (y0 + y1), |y0 + y1| <= pi/4 (a little more for huge x);
// answers n. Exact to about 2^-118 for |x| below 2^19 * pi/2, which is far
// beyond any angle of the game; larger arguments stay deterministic, only less
// accurate.
int RemPio2(double x, double& y0, double& y1) {
    constexpr double kInvPio2 = 6.36619772367581382433e-01;
    constexpr double kPio2_1 = 1.57079632673412561417e+00;   // the first 33 bits of pi/2
    constexpr double kPio2_1t = 6.07710050650619224932e-11;  // pi/2 - kPio2_1
    constexpr double kPio2_2 = 6.07710050630396597660e-11;   // the next 33 bits
    constexpr double kPio2_2t = 2.02226624879595063154e-21;
    constexpr double kPio2_3 = 2.02226624871116645580e-21;  // and the next
    constexpr double kPio2_3t = 8.47842766036889956997e-32;
    constexpr double kTwoPi = 2 * kPi;
    double t = std::fabs(x);
    // Beyond 2^30 first take whole turns off (deterministic, if not exact).
    if (t > 0x1p30) t = std::fmod(t, kTwoPi);
    const double fn = std::floor(t * kInvPio2 + 0.5);
    const int n = static_cast<int>(fn);
    double r = t - fn * kPio2_1;
    double w = fn * kPio2_1t;
    const int j = BiasedExponent(t);
    y0 = r - w;
    if (j - BiasedExponent(y0) > 16) {
        // Cancellation: a second round, good to 118 bits.
        double u = r;
        w = fn * kPio2_2;
        r = u - w;
        w = fn * kPio2_2t - ((u - r) - w);
        y0 = r - w;
        if (j - BiasedExponent(y0) > 49) {
            // And a third, good to 151 bits.
            u = r;
            w = fn * kPio2_3;
            r = u - w;
            w = fn * kPio2_3t - ((u - r) - w);
            y0 = r - w;
        }
    }
    y1 = (r - y0) - w;
    if (x < 0) {
        y0 = -y0;
        y1 = -y1;
        return -n;
    }
    return n;
}

}  // namespace

double Sin(double x) {
    if (!std::isfinite(x)) return x - x;
    if (std::fabs(x) <= kPio4) {
        if (std::fabs(x) < 0x1p-27) return x;
        return KernelSin(x, 0, false);
    }
    double y0 = 0, y1 = 0;
    switch (RemPio2(x, y0, y1) & 3) {
        case 0: return KernelSin(y0, y1, true);
        case 1: return KernelCos(y0, y1);
        case 2: return -KernelSin(y0, y1, true);
        default: return -KernelCos(y0, y1);
    }
}

double Cos(double x) {
    if (!std::isfinite(x)) return x - x;
    if (std::fabs(x) <= kPio4) {
        if (std::fabs(x) < 0x1p-27) return 1.0;
        return KernelCos(x, 0);
    }
    double y0 = 0, y1 = 0;
    switch (RemPio2(x, y0, y1) & 3) {
        case 0: return KernelCos(y0, y1);
        case 1: return -KernelSin(y0, y1, true);
        case 2: return -KernelCos(y0, y1);
        default: return KernelSin(y0, y1, true);
    }
}

double Atan(double x) {
    constexpr double kAtanHi[] = {4.63647609000806093515e-01, 7.85398163397448278999e-01, 9.82793723247329054082e-01,
                                  1.57079632679489655800e+00};
    constexpr double kAtanLo[] = {2.26987774529616870924e-17, 3.06161699786838301793e-17, 1.39033110312309984516e-17,
                                  6.12323399573676603587e-17};
    constexpr double aT[] = {3.33333333333329318027e-01,  -1.99999999998764832476e-01, 1.42857142725034663711e-01,
                             -1.11111104054623557880e-01, 9.09088713343650656196e-02,  -7.69187620504482999495e-02,
                             6.66107313738753120669e-02,  -5.83357013379057348645e-02, 4.97687799461593236017e-02,
                             -3.65315727442169155270e-02, 1.62858201153657823623e-02};
    if (std::isnan(x)) return x;
    const double ax = std::fabs(x);
    if (ax >= 0x1p66) return x > 0 ? kAtanHi[3] + kAtanLo[3] : -kAtanHi[3] - kAtanLo[3];
    int id = -1;
    double t = x;
    if (ax < 0.4375) {
        if (ax < 0x1p-29) return x;
    } else if (ax < 1.1875) {
        if (ax < 0.6875) {
            id = 0;
            t = (2.0 * ax - 1.0) / (2.0 + ax);
        } else {
            id = 1;
            t = (ax - 1.0) / (ax + 1.0);
        }
    } else if (ax < 2.4375) {
        id = 2;
        t = (ax - 1.5) / (1.0 + 1.5 * ax);
    } else {
        id = 3;
        t = -1.0 / ax;
    }
    const double z = t * t;
    const double w = z * z;
    const double s1 = z * (aT[0] + w * (aT[2] + w * (aT[4] + w * (aT[6] + w * (aT[8] + w * aT[10])))));
    const double s2 = w * (aT[1] + w * (aT[3] + w * (aT[5] + w * (aT[7] + w * aT[9]))));
    if (id < 0) return t - t * (s1 + s2);
    const double a = kAtanHi[id] - ((t * (s1 + s2) - kAtanLo[id]) - t);
    return x < 0 ? -a : a;
}

double Atan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    if (x == 1.0) return Atan(y);
    const bool yNegative = std::signbit(y);
    const bool xNegative = std::signbit(x);
    if (y == 0) {
        if (!xNegative) return y;  // +0 or -0
        return yNegative ? -kPi : kPi;
    }
    if (x == 0) return yNegative ? -kPio2 : kPio2;
    if (std::isinf(x)) {
        if (std::isinf(y)) {
            const double a = xNegative ? 3 * kPio4 : kPio4;
            return yNegative ? -a : a;
        }
        if (!xNegative) return yNegative ? -0.0 : 0.0;
        return yNegative ? -kPi : kPi;
    }
    if (std::isinf(y)) return yNegative ? -kPio2 : kPio2;
    // |y/x| beyond 2^60 or below 2^-60 answers without dividing.
    const int k = BiasedExponent(y) - BiasedExponent(x);
    double z;
    if (k > 60) z = kPio2 + 0.5 * kPiLo;
    else if (xNegative && k < -60) z = 0.0;
    else z = Atan(std::fabs(y / x));
    if (!xNegative) return yNegative ? -z : z;
    return yNegative ? (z - kPiLo) - kPi : kPi - (z - kPiLo);
}

double Asin(double x) {
    if (std::isnan(x) || std::fabs(x) > 1) return std::numeric_limits<double>::quiet_NaN();
    // (1 - x)(1 + x) keeps its precision near |x| = 1, where 1 - x * x would not.
    return Atan2(x, std::sqrt((1.0 - x) * (1.0 + x)));
}

double Exp2(double x) {
    if (std::isnan(x)) return x;
    if (x > 1024) return std::numeric_limits<double>::infinity();
    if (x < -1100) return 0.0;
    // 2^x = 2^k * e^(f ln 2), k the nearest whole number, |f| <= 1/2 (exact).
    const double k = std::floor(x + 0.5);
    const double f = x - k;
    const double r = f * 6.93147180559945286227e-01;  // ln 2
    // e^r by its series to r^14 / 14! (|r| <= 0.35: the rest is below 2^-58).
    double p = 1.0 / 87178291200.0;
    p = 1.0 / 6227020800.0 + r * p;
    p = 1.0 / 479001600.0 + r * p;
    p = 1.0 / 39916800.0 + r * p;
    p = 1.0 / 3628800.0 + r * p;
    p = 1.0 / 362880.0 + r * p;
    p = 1.0 / 40320.0 + r * p;
    p = 1.0 / 5040.0 + r * p;
    p = 1.0 / 720.0 + r * p;
    p = 1.0 / 120.0 + r * p;
    p = 1.0 / 24.0 + r * p;
    p = 1.0 / 6.0 + r * p;
    p = 0.5 + r * p;
    p = 1.0 + r * p;
    p = 1.0 + r * p;
    return std::ldexp(p, static_cast<int>(k));
}

double Log2(double x) {
    if (std::isnan(x) || x < 0) return std::numeric_limits<double>::quiet_NaN();
    if (x == 0) return -std::numeric_limits<double>::infinity();
    if (std::isinf(x)) return x;
    int e = 0;
    double m = std::frexp(x, &e);  // [1/2, 1), exact
    if (m < 7.07106781186547524401e-01) {
        m *= 2;
        e -= 1;
    }
    // ln m = 2 atanh(s) = 2 (s + s^3/3 + s^5/5 + ...), s = (m - 1) / (m + 1), |s| <= 0.172.
    const double s = (m - 1.0) / (m + 1.0);
    const double s2 = s * s;
    double sum = 1.0 / 27.0;
    for (int k = 25; k >= 3; k -= 2) sum = 1.0 / static_cast<double>(k) + s2 * sum;
    const double ln = 2.0 * s + 2.0 * s * s2 * sum;
    return static_cast<double>(e) + ln * 1.44269504088896338700e+00;  // 1 / ln 2
}

}  // namespace engine::mathf

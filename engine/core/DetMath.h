// The game's own trigonometry, exponentials and logarithms. A platform's maths
// library may round sin, atan2 or exp2 differently in the last bit (glibc,
// musl under WebAssembly, a compiler that folds a constant call at build time),
// and one bit is enough for two builds to play a replay differently. These are
// made of additions, multiplications, divisions and square roots in double
// precision only, which every IEEE 754 machine rounds alike, so every build
// gets the same bits. They are within about one unit in the last place of the
// exact value (double), and so almost always give the correctly rounded float.
//
// Use them for everything that decides play (transforms, colliders, tweens,
// particles, the units' motion); drawing and sound may keep <cmath>.
#pragma once

namespace engine::mathf {

// Radians.
double Sin(double x);
double Cos(double x);
double Atan(double x);
double Atan2(double y, double x);
double Asin(double x);  // x in [-1, 1], else NaN
double Exp2(double x);
double Log2(double x);  // x > 0; 0 gives -infinity, below 0 NaN

inline float Sin(float x) { return static_cast<float>(Sin(static_cast<double>(x))); }
inline float Cos(float x) { return static_cast<float>(Cos(static_cast<double>(x))); }
inline float Atan2(float y, float x) {
    return static_cast<float>(Atan2(static_cast<double>(y), static_cast<double>(x)));
}
inline float Asin(float x) { return static_cast<float>(Asin(static_cast<double>(x))); }
inline float Exp2(float x) { return static_cast<float>(Exp2(static_cast<double>(x))); }
inline float Log2(float x) { return static_cast<float>(Log2(static_cast<double>(x))); }

}  // namespace engine::mathf

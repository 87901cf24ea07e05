#include "qel_spec/animation.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qel_spec {

namespace {

double spring(double t, double period, double damping) {
    if (t <= 0) return 0;
    if (period <= 0) return 1;
    double omega = 2 * std::numbers::pi / period;
    double zeta = std::max(damping, 0.0);
    if (std::fabs(zeta - 1) < 0.001) return 1 - (1 + omega * t) * std::exp(-omega * t);
    if (zeta < 1) {
        double omega_d = omega * std::sqrt(1 - zeta * zeta);
        return 1 -
               std::exp(-zeta * omega * t) * (std::cos(omega_d * t) + (zeta * omega / omega_d) * std::sin(omega_d * t));
    }
    double root = std::sqrt(zeta * zeta - 1);
    double r1 = -omega * (zeta - root);
    double r2 = -omega * (zeta + root);
    return 1 - (r2 * std::exp(r1 * t) - r1 * std::exp(r2 * t)) / (r2 - r1);
}

}  // namespace

double Animation::ease(double t, double d) const {
    if (curve == Curve::Spring) return spring(t, period, damping);
    double p = d <= 0 ? 1 : std::clamp(t / d, 0.0, 1.0);
    switch (curve) {
        case Curve::Linear:
            return p;
        case Curve::EaseIn:
            return p * p;
        case Curve::EaseOut:
            return 1 - (1 - p) * (1 - p);
        case Curve::EaseInOut:
            return p * p * (3 - 2 * p);
        case Curve::Spring:
            break;
    }
    return p;
}

Animation::Progress Animation::progress(double now) const {
    double e = now - delay_ms / 1000.0;
    if (!std::isfinite(e) || e < 0) return {0, false};
    double d = duration_ms / 1000.0;
    if (d <= 0) return {1, true};
    double k = std::floor(e / d);
    if (repeat != kForever && k >= static_cast<double>(repeat) + 1) {
        return {(repeat % 2 == 1 && autoreverse) ? 0.0 : 1.0, true};
    }
    double t = e - k * d;
    if (autoreverse && std::fmod(k, 2) == 1) t = d - t;
    if (t / d >= 1) return {1, false};
    return {ease(std::max(t, 0.0), d), false};
}

}  // namespace qel_spec

// The imported tape's pitch estimate written the plain way, step by step, for checking the
// engine's estimate on signals that are not a pure tone.
#pragma once

#include <cmath>
#include <vector>

namespace lake::test {

// Pitch of conditioned, normalised samples x (at least 3360 of them), 220 when unpitched.
inline double referencePitch(const std::vector<float>& x) {
    const int n = static_cast<int>(x.size());
    int region = 0;
    double loudest = 0.0;
    for (int o = 0; o + 3360 <= n; o += 1200) {
        double e = 0.0;
        for (int m = 0; m < 600; ++m) {
            const float v = x[static_cast<std::size_t>(o + 4 * m)];
            e += static_cast<double>(v * v);
        }
        if (e > loudest) {
            loudest = e;
            region = o;
        }
    }
    float a[840];
    for (int k = 0; k < 840; ++k) {
        const std::size_t i = static_cast<std::size_t>(region + 4 * k);
        a[k] = x[i] + x[i + 1] + x[i + 2] + x[i + 3];
    }
    double C[242] = {};
    double best = -1e30;
    for (int L = 8; L <= 240; ++L) {
        double num = 0.0, e1 = 0.0, e2 = 0.0;
        for (int l = 0; l < 600; ++l) {
            num += static_cast<double>(a[l] * a[l + L]);
            e1 += static_cast<double>(a[l] * a[l]);
            e2 += static_cast<double>(a[l + L] * a[l + L]);
        }
        C[L] = num / std::sqrt(e1 * e2 + 1e-20);
        best = std::max(best, C[L]);
    }
    const double T = std::max(0.9 * best, 0.63);
    for (int L = 9; L <= 239; ++L) {
        if (C[L] >= T && C[L] >= C[L - 1] && C[L] > C[L + 1]) {
            const double refined = L + 0.5 * (C[L - 1] - C[L + 1]) / (C[L - 1] - 2.0 * C[L] + C[L + 1]);
            return 12000.0 / refined;
        }
    }
    return 220.0;
}

} // namespace lake::test

// Least-squares polynomial fit of the flight phase: power sums, the normal
// matrix in a 6 x 6 array used from index 1, and Gauss-Jordan elimination
// with the first nonzero pivot (no partial pivoting). Row N+1 is always zero;
// a column without pivot exchanges it in and stops the elimination, leaving
// the solution column as it stands.
#include "analysis/measurements.h"

#include <cmath>

PolyFitResult FitPolynomial(const double* xs, const double* ys, int count, int degree) {
    PolyFitResult result;
    if (degree < 0 || degree > 2) {
        result.missingPivot = true;
        return result;
    }
    if (xs == nullptr || ys == nullptr || count < 0)
        count = 0;

    const int n = degree + 1;  // unknowns
    double S[2 * 2 + 2] = {};  // S[1..2d+1]
    double R[2 + 2] = {};      // R[1..d+1]
    double a[6][6] = {};

    S[1] = static_cast<double>(count);
    for (int p = 0; p < count; ++p) {
        for (int k = 2; k <= 2 * degree + 1; ++k)
            S[k] += std::pow(xs[p], static_cast<double>(k - 1));
    }
    for (int p = 0; p < count; ++p) {
        R[1] += ys[p];
        for (int j = 2; j <= degree + 1; ++j)
            R[j] += std::pow(xs[p], static_cast<double>(j - 1)) * ys[p];
    }
    for (int i = 1; i <= n; ++i) {
        for (int k = 1; k <= n; ++k)
            a[i][k] = S[i + k - 1];
        a[i][n + 1] = R[i];
    }

    for (int i = 1; i <= n; ++i) {
        int r = i;
        while (r <= n && a[r][i] == 0.0)
            ++r;
        if (r <= n)
            result.reachedElimination = true;
        for (int c = 1; c <= n + 1; ++c) {
            const double t = a[i][c];
            a[i][c] = a[r][c];
            a[r][c] = t;
        }
        if (a[i][i] == 0.0) {
            result.missingPivot = true;
            break;
        }
        const double q = 1.0 / a[i][i];
        for (int c = 1; c <= n + 1; ++c)
            a[i][c] *= q;
        for (int k = 1; k <= n; ++k) {
            if (k == i)
                continue;
            const double f = -a[k][i];
            for (int c = 1; c <= n + 1; ++c)
                a[k][c] = a[k][c] + f * a[i][c];
        }
    }

    for (int j = 0; j < 3; ++j)
        result.coef[j] = a[j + 1][n + 1];
    return result;
}

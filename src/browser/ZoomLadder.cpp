/*
 * Walks one ascending list of factors, treating nearly equal values as the same step.
 */
#include "browser/ZoomLadder.h"

#include <algorithm>
#include <cmath>

namespace browser::ZoomLadder {

bool same(double a, double b)
{
    // Well under the narrowest gap between steps, 0.05 (0.75 to 0.8).
    return std::abs(a - b) < 0.001;
}

const QList<double> &factors()
{
    static const QList<double> steps{0.25, 1.0 / 3, 0.5,  2.0 / 3, 0.75, 0.8, 0.9, 1.0, 1.1,
                                     1.25, 1.5,     1.75, 2.0,     2.5,  3.0, 4.0, 5.0};
    return steps;
}

double stepUp(double factor)
{
    // 0.3333 counts as 1/3, so the result is 0.5, not 1/3 again.
    for (double step : factors())
        if (step > factor && !same(step, factor)) return step;
    return std::max(factor, factors().last());
}

double stepDown(double factor)
{
    const QList<double> &steps = factors();
    for (auto it = steps.crbegin(); it != steps.crend(); ++it)
        if (*it < factor && !same(*it, factor)) return *it;
    // A factor below 0.25 is kept, so stepping down never enlarges.
    return std::min(factor, steps.first());
}

bool canStepUp(double factor)
{
    return factor < factors().last() && !same(factor, factors().last());
}

bool canStepDown(double factor)
{
    // 0.2505 counts as 0.25 already: no step is left.
    return factor > factors().first() && !same(factor, factors().first());
}

} // namespace browser::ZoomLadder

// Definitions are not evaluated yet: every defined cell is missing. The
// decimal scale is here already because the check sizes printed decimals
// with it.
#include <cmath>

#include "data/data.h"

AttValue evaluate_definition(const DefinitionElement*, const AttValue*) { return MISSING_VALUE_BITS; }

int find_decimal_scale(float value) {
    const double tolerance = 2e-6 * std::fabs(static_cast<double>(value));
    double whole;
    const float f = static_cast<float>(std::modf(static_cast<double>(value), &whole));
    for (int c = 100000; c >= 1; c /= 10) {
        const float product = static_cast<float>(c) * f;
        const double r = std::floor(static_cast<double>(product) + 0.5) / c;
        if (std::fabs(r - f) > tolerance) return 10 * c;
    }
    return 1;
}

// Every build must round float and double operations as the 64-bit build does: the recorder's
// set-up computes single-precision products that end up in the header. On 32-bit x86 that takes
// SSE2 arithmetic; the x87 unit would keep extra precision.
#include <cfloat>

#include <gtest/gtest.h>

static_assert(FLT_EVAL_METHOD == 0, "floating-point expressions must be evaluated in their own type");

namespace {

float product(float a, float b) { return a * b; }

TEST(FloatEvaluation, RoundsSinglePrecisionProductsToFloat)
{
    // 32767 times the float nearest 0.01, rounded to float, widened to double.
    volatile float digitalMax = 32767.0f;
    volatile float resolution = 0.01f;
    EXPECT_EQ(static_cast<double>(product(digitalMax, resolution)), 327.66998291015625);
}

}  // namespace

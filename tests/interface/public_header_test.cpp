// The exports keep the exact prototypes hosts are built against.
#include <cstdint>
#include <limits>
#include <type_traits>

#include "tqedf.h"

// Compares the type of a pointer to an exported function with the prototype written out here, at
// compile time. A change to a parameter type, a pointed-to const or a return type therefore stops
// the build before a host can call the function with the wrong arguments. Nothing runs: decltype
// does not evaluate its operand.
static_assert(std::is_same<decltype(&tqEdfOpenRead), int32_t (*)(const char*, void*, void*)>::value,
              "tqEdfOpenRead");
static_assert(std::is_same<decltype(&tqEdfReadNextData), int32_t (*)(int32_t, double*, uint32_t)>::value,
              "tqEdfReadNextData");
static_assert(std::is_same<decltype(&tqEdfReadAnnotation),
                           int32_t (*)(int32_t, int32_t, double*, double*, char*, uint32_t)>::value,
              "tqEdfReadAnnotation");
static_assert(std::is_same<decltype(&tqEdfOpenWrite),
                           int32_t (*)(const char*, int32_t, uint32_t, const ChannelDescriptor*)>::value,
              "tqEdfOpenWrite");
static_assert(std::is_same<decltype(&tqEdfWriteData),
                           int32_t (*)(int32_t, const int32_t*, uint32_t)>::value,
              "tqEdfWriteData");
static_assert(std::is_same<decltype(&tqEdfWriteAnnotation),
                           int32_t (*)(int32_t, double, double, const char*)>::value,
              "tqEdfWriteAnnotation");
static_assert(std::is_same<decltype(&tqEdfClose), int32_t (*)(int32_t)>::value, "tqEdfClose");
// The descriptor's floats are handed over as raw memory, so size and format must both match.
static_assert(sizeof(float) == 4 && std::numeric_limits<float>::is_iec559,
              "ChannelDescriptor carries IEEE single-precision values");

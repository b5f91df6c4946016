// The built-in page bar: eight buttons that choose the soft-key page (button
// n shows page n - 1301, and shows bitmap n: the page number, see bitmaps.cpp);
// 1305, page 4, is selected at first.
#include <iterator>

#include "resources/resource_data.h"
#include "resources/shape_notation.h"

namespace res {
namespace {

constexpr BarButton kButtons1300[] = {
    //  id    x  y   w   h  bitmap
    {1301,  0, 0, 11, 11, 1301},
    {1302, 10, 0, 11, 11, 1302},
    {1303, 20, 0, 11, 11, 1303},
    {1304, 30, 0, 11, 11, 1304},
    {1305, 40, 0, 11, 11, 1305},
    {1306, 50, 0, 11, 11, 1306},
    {1307, 60, 0, 11, 11, 1307},
    {1308, 70, 0, 11, 11, 1308},
};

// The bar keeps a program but never runs it.
constexpr int16_t kEmptyProgram[] = {END};

}  // namespace

const BarRecord kBar1300 = {{0, 0, 0, 0, 0, 0, 0, 0}, 1305, std::size(kButtons1300), kButtons1300,
                            std::size(kEmptyProgram), kEmptyProgram};

}  // namespace res

/*
 * Holds the names that getMarginPropertyName indexes: the first row is inner margins, the second
 * adds "outer-", and the columns follow the MarginBorder order.
 */
#include "zwl/draw/MarginPropertyNames.h"

namespace ZV::ZWL::Algorithm {

zv::symbol const s_marginPropertyNames[2][5] = {
    {zv::symbol("margin"), zv::symbol("margin-left"), zv::symbol("margin-right"), zv::symbol("margin-top"),
     zv::symbol("margin-bottom")},
    {zv::symbol("outer-margin"), zv::symbol("outer-margin-left"), zv::symbol("outer-margin-right"),
     zv::symbol("outer-margin-top"), zv::symbol("outer-margin-bottom")},
};

} // namespace ZV::ZWL::Algorithm

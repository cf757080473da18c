/*
 * Explicitly instantiates putPicture and putStretched for the CopySource and BlendUsingAlpha
 * functors, matching the extern template declarations in the header so other files link to these
 * single copies.
 */
#include "ui/picture/PictureCombiner.h"

namespace ZV::UIA {

using namespace PictureCombinerFunctors;

template void Picture::putPicture<CopySource>(int32_t, int32_t, const Picture&, uint32_t, const ZV::GP::Rect*);
template void Picture::putPicture<BlendUsingAlpha>(int32_t, int32_t, const Picture&, uint32_t, const ZV::GP::Rect*);
template void Picture::putStretched<CopySource>(const ZV::GP::Rect&, const Picture&, uint32_t, const ZV::GP::Rect*);
template void Picture::putStretched<BlendUsingAlpha>(const ZV::GP::Rect&, const Picture&, uint32_t, const ZV::GP::Rect*);

} // namespace ZV::UIA

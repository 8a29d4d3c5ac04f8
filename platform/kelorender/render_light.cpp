// The render channels of a light descriptor.
#include "kelorender/render_light.h"

namespace KUtils {

// Appends id unless it is already present, so each channel is written at most once per call; the
// second argument is ignored.
void KRenderLightWithChannels::addRenderChannel(int id, int) {
  for (int i = 0; i < channels_.count(); ++i)
    if (channels_[i] == id)
      return;
  channels_.append(id);
}

void KRenderLightWithChannels::writeRenderChannels(const KeloContext& rc, const Color& light) const {
  // Without a channel writer on the context, nothing is written at all.
  if (!rc.channelWriter)
    return;
  for (int i = 0; i < channels_.count(); ++i)
    if (rc.channelWriter->isWanted(channels_[i]))
      rc.channelWriter->write(channels_[i], light);
}

}  // namespace KUtils

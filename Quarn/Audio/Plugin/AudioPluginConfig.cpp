#include "Quarn/Audio/Plugin/AudioPluginConfig.h"

namespace Quarn {
namespace Audio {
namespace Plugin {

IAudioPluginStaticSettings& GetPluginStaticSettings()
{
    static TAudioPluginConfig<CAudioPluginDllFilePaths> config;
    return config;
}

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn

// The handhelds' renderers draw from the texture's own arrays: there is no other copy to free.
#include "engine/Texture.h"

void Texture::releaseDeviceTexture() {}

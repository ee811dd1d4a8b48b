// The one place that compiles the stb libraries the core uses: the PNG writer and the
// TrueType rasteriser (the pixel font stb_easy_font.h is all static, included where used).
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include "stb_image_write.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include "stb_truetype.h"

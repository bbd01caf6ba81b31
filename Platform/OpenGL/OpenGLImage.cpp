// The pictures of the OpenGL stand-in's driver: PNG files and comparisons, which need no renderer
// and so stay in the platform library.

#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "Platform/OpenGL/OpenGL.h"

namespace OpenGLDriver {

bool SavePNG(const CImage& image, const std::string& path)
{
    if (image.width <= 0 || image.height <= 0)
        return false;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    // Pictures of windows are mostly flat areas: one filter and the fastest compression keep them
    // small and take a fraction of the time the default's trials of every filter at every row
    // took (a quarter of a second for a window of 4096 x 2048).
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, const_cast<png_bytep>(image.Pixel(0, y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool LoadPNG(const std::string& path, CImage& image)
{
    png_image reader;
    std::memset(&reader, 0, sizeof reader);
    reader.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&reader, path.c_str()))
        return false;
    reader.format = PNG_FORMAT_RGBA;
    CImage loaded;
    loaded.width = static_cast<int>(reader.width);
    loaded.height = static_cast<int>(reader.height);
    loaded.rgba.resize(PNG_IMAGE_SIZE(reader));
    if (!png_image_finish_read(&reader, nullptr, loaded.rgba.data(), 0, nullptr))
    {
        png_image_free(&reader);
        return false;
    }
    image = std::move(loaded);
    return true;
}

int MaxDifference(const CImage& a, const CImage& b)
{
    if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size())
        return 256;
    int most = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i)
    {
        const int d = a.rgba[i] > b.rgba[i] ? a.rgba[i] - b.rgba[i] : b.rgba[i] - a.rgba[i];
        most = d > most ? d : most;
    }
    return most;
}

}  // namespace OpenGLDriver

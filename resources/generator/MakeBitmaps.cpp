// Draws the editor's pictures and writes them twice: as PNG files into a folder
// (to look at) and as a C++ source that embeds the same PNG bytes in the plug-in.
//   make-bitmaps <png folder> <source file>
#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Picture.h"
#include "host/AtomicFile.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Cairo may hand over the PNG in several pieces, so each is added to the end. The closure must be
// the Bytes vector that render passes, and any status but success would make cairo abandon the
// write.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* bytes = static_cast<Bytes*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

bool save(const std::filesystem::path& path, const void* data, size_t size) {
    std::string error;
    if (host::AtomicFile::save(path.string(), data, size, error)) return true;
    std::fprintf(stderr, "make-bitmaps: %s\n", error.c_str());
    return false;
}

// Adds the encoded picture to the end of png without clearing it, so main passes a new vector each
// time. The surface has to outlive the encoding, while the context can go as soon as the last
// shape has run.
bool render(const Picture& picture, Bytes& png) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width, picture.height);
    cairo_t* cr = cairo_create(surface);
    for (const Shape& shape : picture.shapes) {
        // A shape builds its path from nothing; points left over from an earlier one would be
        // joined to it.
        cairo_new_path(cr);
        shape(cr);
    }
    cairo_destroy(cr);
    const bool ok = cairo_surface_write_to_png_stream(surface, appendBytes, &png) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

// The cast to int prints each byte as a decimal number; without it the stream would write raw
// characters.
void writeArray(std::ostream& out, int id, const Bytes& png) {
    out << "const unsigned char png" << id << "[] = {";
    for (size_t i = 0; i < png.size(); ++i) {
        if (i % 24 == 0) out << "\n   ";
        out << ' ' << int(png[i]) << ',';
    }
    out << "\n};\n\n";
}

}  // namespace

// Returns 2 for wrong usage and 1 when a picture or file fails. The source text is collected in
// memory and saved last, so a failure on the way leaves the source file untouched, though PNG
// files already saved remain.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-bitmaps <png folder> <source file>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const std::vector<Picture> pictures = editorPictures();

    std::ostringstream source;
    source << "// Written by make-bitmaps (resources/generator): the editor's pictures as PNG bytes.\n"
              "#include \"resources/EditorBitmaps.h\"\n\nnamespace {\n\n";
    for (const Picture& picture : pictures) {
        Bytes png;
        if (!render(picture, png)) {
            std::fprintf(stderr, "make-bitmaps: could not encode picture %d\n", picture.id);
            return 1;
        }
        if (!save(folder / (std::to_string(picture.id) + ".png"), png.data(), png.size())) return 1;
        source << "// " << picture.id << ": " << picture.role << ", " << picture.width << " x " << picture.height
               << ", " << picture.depth << " bits in the original\n";
        writeArray(source, picture.id, png);
    }
    source << "const gui::BitmapResource kPictures[] = {\n";
    // The table needs a second pass because its entries name the png arrays, which must be
    // declared above it.
    for (const Picture& picture : pictures) {
        source << "    {" << picture.id << ", " << picture.width << ", " << picture.height << ", png" << picture.id
               << ", sizeof png" << picture.id << "},\n";
    }
    source << "};\n\n}  // namespace\n\ngui::BitmapResourceTable editorBitmaps() {\n"
              "    return {kPictures, int(sizeof kPictures / sizeof kPictures[0])};\n}\n";
    // Cairo allows this only once all its surfaces, contexts and patterns are gone; it frees the
    // library's cached data, which leak checkers would otherwise report.
    cairo_debug_reset_static_data();
    const std::string text = source.str();
    return save(argv[2], text.data(), text.size()) ? 0 : 1;
}

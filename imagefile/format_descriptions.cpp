/*
 * The eleven format entries for file dialogs, each an extension list without dots joined by ";"
 * plus its description, and the library's writer text; the array size must match the declaration.
 */
#include "imagefile/format_descriptions.h"

const ImageFormatDescription imageFormatDescriptions[11] = {
    {"png", "Portable Network Graphics (*.png)"},
    {"bmp", "Windows bitmap (*.bmp)"},
    {"tga", "Targa image file (*.tga)"},
    {"hdr", "Radiance High-Dynamic Range image (*.hdr)"},
    {"sgi;rgb;rgba", "Silicon Graphics (*.sgi, *.rgb, *.rgba)"},
    {"jpg;jpeg", "JPEG image file (*.jpg, *.jpeg)"},
    {"exr", "OpenEXR image file (*.exr)"},
    {"pic", "Softimage PICT file (*.pic)"},
    {"tif;tiff", "Tagged image file format (*.tif, *.tiff)"},
    {"psd", "Photoshop (*.psd)"},
    {"klimg", "Kelo image file (*.klimg)"},
};

const char imageLibraryWriterText[] = "File written by quarlib/Kelo 1.5";

#include "edftool/view_page.h"

// Made at build time from the files of view_page/ (cmake/embed_files.cmake).
extern const page_asset view_page_assets[];
extern const size_t view_page_asset_count;

const page_asset* find_page_asset(const std::string& name)
{
    for (size_t i = 0; i < view_page_asset_count; ++i)
        if (name == view_page_assets[i].name) return &view_page_assets[i];
    return nullptr;
}

// The viewer's page: the files of tools/edftool/view_page, built into edftool, so that the page
// works with no network and loads nothing from elsewhere.
#pragma once

#include <cstddef>
#include <string>

struct page_asset {
    const char* name;  // "index.html"
    const char* type;  // its media type
    const char* bytes;
    size_t size;
};

// The file of that name, or null.
const page_asset* find_page_asset(const std::string& name);

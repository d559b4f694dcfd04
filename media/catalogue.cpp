#include "catalogue.h"

#include <algorithm>

namespace media {
namespace {

constexpr char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return upper(x) == upper(y); });
}

NotFound::NotFound(std::string_view name)
    : std::runtime_error(std::string(name) + " リソースが見つかりません") {}

Catalogue::Catalogue(std::vector<Item> items) : items_(std::move(items)) {}

Item Catalogue::find(std::string_view name) const {
    auto it = std::ranges::find_if(
        items_, [&](const Item& item) { return sameIgnoringCase(item.name, name); });
    if (it == items_.end()) throw NotFound(name);
    return *it;
}

}  // namespace media

/*
 * Looks embedded items up by name, folding only 'A' to 'Z': lower maps just those letters, and
 * both sameIgnoringCase and lowerCase build on it.
 */
#include "catalogue.h"

#include <algorithm>

namespace media {
namespace {

constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    // ranges::equal compares lengths too, so names of different length never match.
    return std::ranges::equal(a, b, [](char x, char y) { return lower(x) == lower(y); });
}

std::string lowerCase(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(), lower);
    return out;
}

NotFound::NotFound(std::string_view name)
    : std::runtime_error(std::string(name) + " リソースが見つかりません") {}

Catalogue::Catalogue(std::vector<Item> items) : items_(std::move(items)) {}

Item Catalogue::find(std::string_view name) const {
    auto it = std::ranges::find_if(
        items_, [&](const Item& item) { return sameIgnoringCase(item.name, name); });
    // The scan keeps vector order, so of two names equal but for case the first wins; a miss
    // throws rather than returning an empty Item.
    if (it == items_.end()) throw NotFound(name);
    return *it;
}

}  // namespace media

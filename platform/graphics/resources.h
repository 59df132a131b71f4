// The program's resources: stands in for the resources linked into a Windows module. Named raw
// data blobs (loaded as RT_RCDATA) and named bitmaps that the program draws itself when first
// asked for them. Names compare without case, as resource names do.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TBitmap;

// Registers (or replaces) a data blob.
void RegisterResourceData(const std::string& Name, std::vector<std::uint8_t> Bytes);
// The blob of that name; false when there is none.
bool FindResourceData(std::string_view Name, std::vector<std::uint8_t>& Bytes);

// Registers (or replaces) the painter of a named bitmap: it sizes and draws the bitmap.
void RegisterResourceBitmap(const std::string& Name, std::function<void(TBitmap&)> Painter);
// Draws the named bitmap into Bitmap; false (Bitmap unchanged) when the name is unknown.
bool LoadResourceBitmap(std::string_view Name, TBitmap& Bitmap);

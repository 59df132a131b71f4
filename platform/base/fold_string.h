// Stands in for the system's string folding with MAP_COMPOSITE (FoldString): every precomposed
// letter of the Windows-1252 repertoire is split into its base letter followed by the combining
// mark (U+0300..U+036F); other characters stay as they are.
#pragma once

#include <string>
#include <string_view>

std::u16string FoldComposite(std::u16string_view Text);

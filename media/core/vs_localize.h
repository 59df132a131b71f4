// The languages of the camera library's own texts (view status lines, login dialog).
#pragma once

enum TVsMLanguage {
  vsmlEnglish,
  vsmlFrench,
  vsmlGerman,
  vsmlRussian,
  vsmlSpanish,
  vsmlPortugueseBr,
  vsmlChineseSimplified,
  vsmlChineseTraditional
};

#include "ui/html/control_tags.h"

#include "platform/base/sysutils.h"
#include "ui/html/markup.h"

#include <vector>

namespace {

struct TagSpan {
  std::size_t lt;     // position of "<"
  std::size_t end;    // one past ">" (the text's end when it is missing)
  std::string text;   // from after "<" to ">"; empty attributes when ">" is missing
  TControlAttributes attrs;
};

std::string ReadRaw(const std::string& upper, std::string_view tag, const char* name) {
  const std::size_t at = upper.find(name);
  if (at == std::string::npos) return std::string();
  const std::size_t open = upper.find('"', at);
  if (open == std::string::npos) return std::string();
  const std::size_t close = upper.find('"', open + 1);
  if (close == std::string::npos) return std::string();
  return std::string(tag.substr(open + 1, close - open - 1));
}

std::vector<TagSpan> ControlTags(std::string_view text) {
  std::vector<TagSpan> tags;
  const std::string upper = AnsiUpperCase(text);
  std::size_t p = 0;
  while ((p = upper.find("<CONTROL ", p)) != std::string::npos) {
    TagSpan t;
    t.lt = p;
    const std::size_t gt = text.find('>', p);
    if (gt == std::string_view::npos) {
      t.end = text.size();
    } else {
      t.end = gt + 1;
      t.text = std::string(text.substr(p + 1, gt - p - 1));
      t.attrs = ReadControlAttributes(t.text);
    }
    // The next tag starts after this one's ">", as the cell is drawn: a "<CONTROL " inside this
    // tag is part of its text, not a control of its own.
    p = t.end;
    tags.push_back(std::move(t));
  }
  return tags;
}

bool IsEditType(const std::string& type) { return type != "BUTTON" && type != "CHECK" && type != "RADIO"; }

// The tag as a changed value leaves it: ID, VALUE, WIDTH and TYPE, then PROP, MAXLEN and HEIGHT when
// the old tag had them.
std::string RewrittenTag(const TControlAttributes& A, std::string_view Value) {
  std::string tag = "<CONTROL ID=\"" + A.Id + "\" VALUE=\"" + EncodeEntities(Value, true) + "\" WIDTH=\"" + A.Width +
                    "\" TYPE=\"" + A.Type + "\"";
  if (!A.Prop.empty()) tag += " PROP=\"" + EncodeEntities(A.Prop, true) + "\"";
  if (!A.MaxLen.empty()) tag += " MAXLEN=\"" + A.MaxLen + "\"";
  if (!A.Height.empty()) tag += " HEIGHT=\"" + A.Height + "\"";
  tag += ">";
  return tag;
}

}  // namespace

bool HasControlTag(std::string_view Text) { return AnsiUpperCase(Text).find("<CONTROL") != std::string::npos; }

TControlAttributes ReadControlAttributes(std::string_view TagText) {
  const std::string upper = AnsiUpperCase(TagText);
  TControlAttributes a;
  a.Type = AnsiUpperCase(ReadRaw(upper, TagText, "TYPE="));
  a.Width = ReadRaw(upper, TagText, "WIDTH=");
  a.Height = ReadRaw(upper, TagText, "HEIGHT=");
  a.Id = ReadRaw(upper, TagText, "ID=");
  a.Value = DecodeEntities(ReadRaw(upper, TagText, "VALUE="), true);
  a.Prop = DecodeEntities(ReadRaw(upper, TagText, "PROP="), true);
  a.MaxLen = ReadRaw(upper, TagText, "MAXLEN=");
  return a;
}

void ReadControlAttributes(std::string_view TagText, std::string& Type, std::string& Id, std::string& MaxLen,
                           std::string& Prop, std::string& Height, std::string& Width, std::string& Value) {
  TControlAttributes a = ReadControlAttributes(TagText);
  Type = std::move(a.Type);
  Id = std::move(a.Id);
  MaxLen = std::move(a.MaxLen);
  Prop = std::move(a.Prop);
  Height = std::move(a.Height);
  Width = std::move(a.Width);
  Value = std::move(a.Value);
}

std::string NextEditControlID(std::string_view Text, std::string_view CurrentId) {
  bool passed = CurrentId.empty();
  for (const auto& t : ControlTags(Text)) {
    if (!passed) {
      passed = t.attrs.Id == CurrentId;
      continue;
    }
    if (IsEditType(t.attrs.Type)) return t.attrs.Id;
  }
  return std::string();
}

std::string GetControlProp(std::string_view Text, std::string_view Id) {
  for (const auto& t : ControlTags(Text))
    if (t.attrs.Id == Id) return t.attrs.Prop;
  return std::string();
}

int GetControlMaxLen(std::string_view Text, std::string_view Id) {
  for (const auto& t : ControlTags(Text)) {
    if (t.attrs.Id != Id) continue;
    long long v = 0;
    for (char c : t.attrs.MaxLen) {
      if (c < '0' || c > '9') break;
      v = v * 10 + (c - '0');
      if (v > 0x7FFFFFFF) return 0x7FFFFFFF;
    }
    return static_cast<int>(v);
  }
  return 0;
}

bool SetControlValue(std::string& Text, std::string_view Id, std::string_view Value) {
  for (const auto& t : ControlTags(Text)) {
    if (t.attrs.Id != Id) continue;
    Text.replace(t.lt, t.end - t.lt, RewrittenTag(t.attrs, Value));
    return true;
  }
  return false;
}

// Each radio tag is rewritten where it stands. Looked up by its ID instead, a radio that shares its
// ID with an earlier control (or has none) would stay checked.
std::string UncheckRadioControls(std::string_view Text) {
  std::string s;
  s.reserve(Text.size());
  std::size_t copied = 0;
  for (const auto& t : ControlTags(Text)) {
    if (t.attrs.Type != "RADIO") continue;
    s.append(Text.substr(copied, t.lt - copied));
    s += RewrittenTag(t.attrs, "FALSE");
    copied = t.end;
  }
  s.append(Text.substr(copied));
  return s;
}

std::string StripHTML(std::string_view Text) {
  std::string s;
  s.reserve(Text.size());
  const std::string upper = AnsiUpperCase(Text);
  for (std::size_t i = 0; i < Text.size();) {
    if (upper.compare(i, 4, "<BR>") == 0 || upper.compare(i, 4, "<HR>") == 0) {
      s += "\r\n";
      i += 4;
      continue;
    }
    if (Text[i] == '<') {
      const std::size_t gt = Text.find('>', i);
      if (gt == std::string_view::npos) {
        s.append(Text.substr(i));
        break;
      }
      i = gt + 1;
      continue;
    }
    s += Text[i++];
  }
  return s;
}

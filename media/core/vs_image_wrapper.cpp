#include "media/core/vs_image_wrapper.h"

#include <algorithm>
#include <vector>

#include "media/core/vs_libjpeg.h"
#include "media/core/vs_runtime.h"
#include "platform/base/streams.h"
#include "platform/graphics/jpeg.h"

bool LoadIJL(const std::string& FileName) {
  // No build of that library exists for this platform, so the load fails as for a missing file;
  // should a file of that name load all the same, its calls are not bound and it is let go.
  TDllHandle module = LoadDll(FileName);
  FreeDll(module);
  return false;
}

bool IJLAvailable() {
  static const bool available = LoadIJL("IJL15.DLL");
  return available;
}

TVsImageWrapper::TVsImageWrapper() { SetEngine(0); }

void TVsImageWrapper::SetEngine(int E) {
  engine_ = E;
  decodeEngine_ = encodeEngine_ = 1;
  if ((E == 0 || E == 2) && LibJpegAvailable())
    decodeEngine_ = encodeEngine_ = 2;
  else if ((E == 0 || E == 3) && IJLAvailable())
    decodeEngine_ = encodeEngine_ = 3;
}

bool TVsImageWrapper::Decode(TStream& Stream, std::int64_t Size, TVsMBitmap* Target, int ScaleDenom) {
  TVsMBitmap& target = Target != nullptr ? *Target : bitmap_;
  if (decodeEngine_ == 2) {
    const bool ok = DecodeLibJpeg(Stream, Size, target, false, ScaleDenom);
    if (!ok) decodeFailed_ = true;
    return ok;
  }
  bool ok = false;
  VsSwallow("JPEG decode", [&] {
    const std::int64_t position = Stream.Position();
    const std::int64_t rest = std::max<std::int64_t>(Stream.Size() - position, 0);
    const std::int64_t count = Size < 1 ? rest : std::min(Size, rest);
    // A memory stream's bytes are read where they lie; other streams are copied first.
    std::vector<std::uint8_t> copy;
    const std::uint8_t* bytes = nullptr;
    if (auto* memory = dynamic_cast<TMemoryStream*>(&Stream)) {
      bytes = memory->Memory() + position;
      Stream.SetPosition(position + count);
    } else {
      copy.resize(static_cast<std::size_t>(count));
      if (count > 0) Stream.ReadBuffer(copy.data(), count);
      bytes = copy.data();
    }
    ok = DecodeWithCodec(bytes, static_cast<std::size_t>(count), target, ScaleDenom);
  });
  if (!ok) decodeFailed_ = true;
  return ok;
}

bool TVsImageWrapper::DecodeBytes(const std::uint8_t* Data, std::size_t Size, TVsMBitmap* Target, int ScaleDenom) {
  TVsMBitmap& target = Target != nullptr ? *Target : bitmap_;
  bool ok = false;
  if (decodeEngine_ == 2)
    ok = DecodeLibJpegBytes(Data, Size, target, false, ScaleDenom);
  else
    VsSwallow("JPEG decode", [&] { ok = DecodeWithCodec(Data, Size, target, ScaleDenom); });
  if (!ok) decodeFailed_ = true;
  return ok;
}

bool TVsImageWrapper::DecodeWithCodec(const std::uint8_t* Bytes, std::size_t Count, TVsMBitmap& Target,
                                      int ScaleDenom) {
  // The platform codec: the header first (refusing oversized pictures), then the pixels.
  int w = 0, h = 0;
  if (!ReadJpegSize(Bytes, Count, w, h)) throw EJPEG("JPEG error: not a JPEG stream");
  if (static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) > LibJpegMaxPixels) return false;
  // Straight into the target's pixels, with the fast integer DCT and no fancy upsampling.
  const auto store = [&](int Width, int Height) {
    Target.SetSizeForOverwrite(Width, Height);
    return Target.Width() == Width && Target.Height() == Height ? Target.Pixels() : nullptr;
  };
  DecodeJpeg(Bytes, Count, w, h, store, ScaleDenom, true);
  const bool ok = w != 0 && h != 0;
  if (ok) Target.MarkPixelsChanged();
  return ok;
}

bool TVsImageWrapper::Encode(TMemoryStream& Stream, TBitmap* Source, int Quality) {
  TBitmap* source = Source != nullptr ? Source : bitmap_.GetBitmap();
  if (source == nullptr) return false;
  if (encodeEngine_ == 2) return EncodeLibJpeg(*source, Stream, Quality, "");
  bool ok = false;
  VsSwallow("JPEG encode", [&] {
    TJPEGImage jpeg;
    jpeg.Assign(*source);
    jpeg.SetCompressionQuality(Quality);
    const std::vector<std::uint8_t> bytes = jpeg.SaveToBytes();
    Stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    ok = true;
  });
  return ok;
}

// Value types shared by the camera's decoder settings and the external decoders: the RTSP
// transports and flags handed to the demuxer, and the scaling filters of the FFmpeg path.
#pragma once

#include <cstdint>
#include <initializer_list>

// A small set of enumeration members (members 0..7), as the settings store them.
template <typename E>
class TVsSmallSet {
public:
  constexpr TVsSmallSet() = default;
  constexpr TVsSmallSet(std::initializer_list<E> Members) {
    for (E m : Members) bits_ |= Bit(m);
  }
  constexpr bool Has(E Member) const { return (bits_ & Bit(Member)) != 0; }
  constexpr void Include(E Member) { bits_ |= Bit(Member); }
  constexpr void Exclude(E Member) { bits_ &= static_cast<std::uint8_t>(~Bit(Member)); }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr std::uint8_t Bits() const { return bits_; }
  constexpr bool operator==(const TVsSmallSet&) const = default;

private:
  static constexpr std::uint8_t Bit(E Member) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(Member)); }
  std::uint8_t bits_ = 0;
};

enum TVsProtocolEx : std::uint8_t { vspeTCP, vspeUDP, vspeHTTP, vspeUDPMulticast };
using TVsProtocolsEx = TVsSmallSet<TVsProtocolEx>;

enum TVsRTSPFlag : std::uint8_t { vsfPreferTCP, vsfListen, vsfFilterSrc };
using TVsRTSPFlags = TVsSmallSet<TVsRTSPFlag>;

enum TVsFFMpegFilter : std::uint8_t {
  vsffNone, vsffFastBilinear, vsffBilinear, vsffBicubic, vsffX, vsffPoint, vsffArea,
  vsffBicublin, vsffGauss, vsffSinc, vsffLaczos, vsffSpline
};

enum TVsGVideoScaleMethod : std::uint8_t { vsgvfNearest, vsgvfBilinear, vsgvf4Tap, vsgvfLanzos };

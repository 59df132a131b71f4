// Telegrams of the Favero scoreboard on the serial scoreboard port, and the alternation of
// time and score telegrams that the scoreboard timer sends.
//
// Time telegram (11 bytes): 0x80, five characters of time text, four blanks, checksum.
// Score telegram (12 bytes): 0x82, three characters left score, three characters right
// score, four blanks, checksum.
// Checksum: the sum of all bytes before it, modulo 256, masked with 0x7F (so it never looks
// like a start byte). No other framing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

constexpr uint8_t kFaveroTimeStart = 0x80;
constexpr uint8_t kFaveroScoreStart = 0x82;

// The checksum byte of the bytes given.
uint8_t FaveroChecksum(const std::string& bytes);
// A score text as the scoreboard takes it: padded with blanks on the left to three
// characters; a longer text keeps its last three.
std::string FaveroScoreText(const std::string& score);
// A time text padded with blanks on the left to five characters (a longer one stays whole).
std::string FaveroTimeText(const std::string& time);
// The telegrams; the texts are normalised as above, and of the time text only the first
// five characters are sent.
std::string FaveroTimeTelegram(const std::string& time);
std::string FaveroScoreTelegram(const std::string& left, const std::string& right);

// One tick of the scoreboard timer while the port is open. The phase says which telegram is
// next: 0 the time, 1 the score. With a scoreboard type other than Favero (1) the phase goes
// back to 0 and nothing is sent; otherwise the telegram of the phase goes to send and the
// phase advances (a phase out of range goes back to 0 without sending). An exception while
// building or sending is swallowed and leaves the phase, so the same telegram is tried again
// on the next tick.
void FaveroScoreboardTick(int& phase, int scoreboardType, const std::string& left, const std::string& right,
                          const std::string& time, const std::function<void(const std::string&)>& send);

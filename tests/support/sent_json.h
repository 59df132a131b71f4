// What the program sends over its JSON link when an operator's button is clicked: the socket is
// pointed at a loopback receiver for the click, and the encrypted datagram is read back as text.
#pragma once

#include <cstdint>
#include <string>

#include "app/components/crypter_pc1.h"
#include "app/components/udp_morv.h"
#include "app/dm.h"
#include "tests/support/loopback_udp.h"

// The decrypted text of the datagram the click sends (its closing NUL taken off); empty when
// nothing or something else came.
template <class TButton>
std::string SentJsonText(TButton* Button) {
  LoopbackUdpReceiver peer;
  const std::uint16_t port = DM->UDPJson->TxPort();
  DM->UDPJson->SetTxPort(peer.Port());
  Button->Click();
  DM->UDPJson->SetTxPort(port);
  std::string datagram = peer.Receive();
  if (datagram.empty() || datagram.back() != '\0') return {};
  datagram.pop_back();
  const std::string head = "{\"JSCrypt\":\"";
  if (datagram.rfind(head, 0) != 0 || datagram.size() < head.size() + 2) return {};
  const std::string letters = datagram.substr(head.size(), datagram.size() - head.size() - 2);
  TCrypterPC1 pc1;
  std::string text = pc1.DecryptFromLetters(TCrypterPC1::JsonKey, letters);
  if (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

/*
 * Turns numeric result codes into message texts and exceptions. The check functions let results of
 * zero or more through and pass negative ones to a single raising function, which picks the
 * exception type from the code. The exception that carries a code builds its text from a sorted
 * table searched by absolute value, with the operating system's text as the fallback. The code
 * therefore works with either sign when a text is looked up, but its sign matters when a result is
 * checked. Nothing here keeps state between calls, and the table is constant.
 */
#include "serial/errors.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "platform/os/system_errors.h"
#include "serial/base.h"

namespace {

// One row of the message table. The sign of the code is kept as written, but the search ignores
// it, so 5 and -5 find the same row.
struct MessageRow {
  int32_t code;
  const char* text;
};

// The message table, ordered by the absolute value of the code (no two rows share one). It
// holds the texts of every code this library raises or logs.
constexpr MessageRow kMessages[] = {
    {0, "No error"},
    {-2, "File not found"},
    {-3, "Path not found"},
    {-4, "Too many open files"},
    {-5, "File access denied"},
    {-6, "Invalid file handle"},
    {-8, "Insufficient memory"},
    {-15, "Invalid drive number"},
    {-18, "No more files"},
    {-100, "Disk read error"},
    {-101, "Disk write error"},
    {-102, "File not assigned"},
    {-103, "File not open"},
    {-104, "File not open for input"},
    {-105, "File not open for output"},
    {-150, "Disk is write-protected"},
    {-151, "Unknown unit"},
    {-152, "Drive not ready"},
    {-153, "Unknown command"},
    {-154, "CRC error in data"},
    {-155, "Bad drive request structure length"},
    {-156, "Disk seek error"},
    {-157, "Unknown media type"},
    {-158, "Sector not found"},
    {-159, "Printer out of paper"},
    {-160, "Device write error"},
    {-161, "Device read error"},
    {-162, "Hardware failure"},
    {-1002, "Bad argument passed to function"},
    {-1003, "Quit message received"},
    {-1004, "Buffer too big"},
    {-1005, "No port assigned"},
    {-1006, "Internal error"},
    {-1007, "No modem assigned"},
    {-1008, "No phonebook assigned"},
    {-1009, "Cannot be used with a Winsock device layer"},
    {-2001, "ie_BadId - Specified comport doesn't exist"},
    {-2002, "ie_Baudrate - Unsupported baud rate"},
    {-2003, "ie_Bytesize - Invalid byte size"},
    {-2004, "ie_Default - Error in default parameters"},
    {-2005, "ie_Hardware - Hardware not present"},
    {-2006, "ie_Memory - Unable to allocate queues"},
    {-2007, "ie_NOpen - device not open"},
    {-2008, "ie_Open - device already open"},
    {-2009, "No more handles, can't open port"},
    {-2010, "No timers available"},
    {-2011, "The ComNumber property of the TSerComPort has not been set"},
    {-2012, "Comport was not opened by Tapi"},
    {-3001, "No device layer specified"},
    {-3003, "Failed to register trigger handler"},
    {-3004, "Failed to put entire block"},
    {-3005, "Failed to get entire block"},
    {-3006, "Output buffer too small for block"},
    {-3007, "Buffer is empty"},
    {-3008, "Tracing not enabled"},
    {-3009, "Logging not enabled"},
    {-3010, "Base address not set"},
    {-4001, "Modem not started"},
    {-4002, "Modem is busy"},
    {-4003, "Modem is not dialing"},
    {-4004, "Not dialing"},
    {-4005, "Already dialing"},
    {-4006, "Modem not responding"},
    {-4007, "Modem rejected command"},
    {-4008, "Modem status mismatch"},
    {-5001, "No more triggers available"},
    {-5002, "Trigger data too long"},
    {-5003, "Bad trigger handle"},
    {-6006, "File transfer protocol error"},
    {-6008, "File transfer protocol error"},
    {-6009, "File transfer protocol error"},
    {-7001, "Key too long"},
    {-7002, "Data too large"},
    {-7003, "Internal database error"},
    {-7004, "Settings file write error"},
    {-7005, "Settings file read error"},
    {-7006, "Internal database error"},
    {-7007, "Record already exists"},
    {-7008, "Record not found"},
    {-7010, "Database full"},
    {-7011, "Database empty"},
    {-7012, "Internal database error"},
    {-7013, "Bad field list"},
    {-7014, "Bad field for index"},
    {-8001, "Bad fax file format"},
    {-8002, "Bad graphics file format"},
    {-8003, "Conversion aborted"},
    {-8004, "Unpacking aborted"},
    {-8005, "Cannot make bitmap"},
    {-8053, "Invalid page number"},
    {-8060, "Remote fax machine incompatible"},
    {-8061, "Bad modem result"},
    {-8062, "Fax training error"},
    {-8063, "Fax initialization error"},
    {-8064, "Fax line busy"},
    {-8065, "Voice call"},
    {-8066, "Data call"},
    {-8067, "No dial tone"},
    {-8068, "No carrier"},
    {-8069, "Fax session error"},
    {-8070, "Fax page error"},
    {9002, "Error loading Winsock DLL"},
    {9003, "Incorrect version of Winsock"},
    {9004, "Winsock not initialized - %s"},
    {10035, "Warning : the socket would block on this call"},
    {-13801, "TAPI error: allocated"},
    {-13802, "TAPI error: bad device ID"},
    {-13803, "TAPI error: bearer mode unavail"},
    {-13805, "TAPI error: call unavail"},
    {-13806, "TAPI error: completion overrun"},
    {-13807, "TAPI error: conference full"},
    {-13808, "TAPI error: dial billing"},
    {-13809, "TAPI error: dial dialtone"},
    {-13810, "TAPI error: dial prompt"},
    {-13811, "TAPI error: dial quiet"},
    {-13812, "TAPI error: incompatible api version"},
    {-13813, "TAPI error: incompatible ext version"},
    {-13814, "TAPI error: ini file corrupt"},
    {-13815, "TAPI error: in use"},
    {-13816, "TAPI error: invalid address"},
    {-13817, "TAPI error: invalid address ID"},
    {-13818, "TAPI error: invalid address mode"},
    {-13819, "TAPI error: invalid address state"},
    {-13820, "TAPI error: invalid app handle"},
    {-13821, "TAPI error: invalid app name"},
    {-13822, "TAPI error: invalid bearer mode"},
    {-13823, "TAPI error: invalid call compl mode"},
    {-13824, "TAPI error: invalid call handle"},
    {-13825, "TAPI error: invalid call params"},
    {-13826, "TAPI error: invalid call privilege"},
    {-13827, "TAPI error: invalid call select"},
    {-13828, "TAPI error: invalid call state"},
    {-13829, "TAPI error: invalid call statelist"},
    {-13830, "TAPI error: invalid card"},
    {-13831, "TAPI error: invalid completion ID"},
    {-13832, "TAPI error: invalid conf call handle"},
    {-13833, "TAPI error: invalid consult call handle"},
    {-13834, "TAPI error: invalid country code"},
    {-13835, "TAPI error: invalid device class"},
    {-13836, "TAPI error: invalid device handle"},
    {-13837, "TAPI error: invalid dial params"},
    {-13838, "TAPI error: invalid digit list"},
    {-13839, "TAPI error: invalid digit mode"},
    {-13840, "TAPI error: invalid digits"},
    {-13841, "TAPI error: invalid ext version"},
    {-13842, "TAPI error: invalid group ID"},
    {-13843, "TAPI error: invalid line handle"},
    {-13844, "TAPI error: invalid line state"},
    {-13845, "TAPI error: invalid location"},
    {-13846, "TAPI error: invalid media list"},
    {-13847, "TAPI error: invalid media mode"},
    {-13848, "TAPI error: invalid message ID"},
    {-13850, "TAPI error: invalid param"},
    {-13851, "TAPI error: invalid park ID"},
    {-13852, "TAPI error: invalid park mode"},
    {-13853, "TAPI error: invalid pointer"},
    {-13854, "TAPI error: invalid priv select"},
    {-13855, "TAPI error: invalid rate"},
    {-13856, "TAPI error: invalid request mode"},
    {-13857, "TAPI error: invalid terminal ID"},
    {-13858, "TAPI error: invalid terminal mode"},
    {-13859, "TAPI error: invalid timeout"},
    {-13860, "TAPI error: invalid tone"},
    {-13861, "TAPI error: invalid tone list"},
    {-13862, "TAPI error: invalid tone mode"},
    {-13863, "TAPI error: invalid transfer mode"},
    {-13864, "TAPI error: line mapper failed"},
    {-13865, "TAPI error: no conference"},
    {-13866, "TAPI error: no device"},
    {-13867, "TAPI error: no driver"},
    {-13868, "No memory"},
    {-13869, "TAPI error: no request"},
    {-13870, "TAPI error: not owner"},
    {-13871, "TAPI error: not registered"},
    {-13872, "TAPI error: operation failed"},
    {-13873, "TAPI error: operation unavail"},
    {-13874, "TAPI error: rate unavail"},
    {-13875, "TAPI error: resource unavail"},
    {-13876, "TAPI error: request overrun"},
    {-13877, "TAPI error: structure too small"},
    {-13878, "TAPI error: target not found"},
    {-13879, "TAPI error: target self"},
    {-13880, "TAPI error: uninitialized"},
    {-13881, "TAPI error: user user info too big"},
    {-13882, "TAPI error: reinit"},
    {-13883, "TAPI error: address blocked"},
    {-13884, "TAPI error: billing rejected"},
    {-13885, "TAPI error: invalid feature"},
    {-13886, "TAPI error: no multiple instance"},
    {-13928, "TAPI error: busy"},
    {-13929, "TAPI error: not set"},
    {-13930, "TAPI error: no select"},
    {-13931, "TAPI error: load fail"},
    {-13932, "TAPI error: get addr fail"},
    {-13935, "TAPI error: voice not supported"},
    {-13936, "TAPI error: wave fail"},
    {-13942, "TAPI error: translate fail"},
    {-13980, "Unable to load the dial-up networking library"},
    {15002, "Dispatch"},
    {15003, "Trigger"},
    {15008, "TrgHdAlc"},
    {15009, "TrgHdDsp"},
    {15010, "TrDatChg"},
    {15011, "Telnet"},
    {15100, ""},
    {15101, "ReadCom"},
    {15102, "WriteCom"},
    {15104, "Modem status"},
    {15105, "Avail"},
    {15106, "Timer"},
    {15107, "Data"},
    {15108, "Status"},
    {15116, "Avail"},
    {15117, "Window"},
    {15120, "Sent WILL"},
    {15121, "Sent WON'T"},
    {15122, "Sent DO"},
    {15123, "Sent DON'T"},
    {15124, "Recv WILL"},
    {15125, "Recv WON'T"},
    {15126, "Recv DO"},
    {15127, "Recv DON'T"},
    {15128, "Command"},
    {15129, "Sent Term"},
    {15501, "Time      Type      SubType       Data      OtherData"},
    {15502, "--------  --------  ------------  --------  ---------"},
    {15601, "DCTS "},
    {15602, "DDSR "},
    {15603, "TERI "},
    {15604, "DDCD "},
    {15605, "CTS "},
    {15606, "DSR "},
    {15607, "RI "},
    {15608, "DCD "},
};

// Taken from the table itself, so an added row widens the search without further changes. The row
// still has to go in at its place by absolute value, as -13801 does after 10035, or the search can
// miss it and its neighbours.
constexpr size_t kMessageCount = std::size(kMessages);

// Never returns: each path ends in a throw. CheckSerResult relies on this, since it has no return
// statement after the call.
[[noreturn]] void RaiseMapped(int code) {
  // The macro list supplies one case for each pair of exception class and code, and these cases
  // win over the range test further down. A code listed twice would not compile, because case
  // labels must be unique.
  switch (code) {
#define SER_RAISE_CASE(Name, Code) \
  case Code:                       \
    throw Name(code);
    SER_EXCEPTION_CODES(SER_RAISE_CASE)
#undef SER_RAISE_CASE
    default:
      break;
  }
  // Codes in this range that have no case of their own become I/O errors carrying the positive
  // number: -5 gives an EInOutError with the text "File access denied" and the code 5.
  if (code >= -162 && code <= -2) {
    // Has to come before the general throw, so that running out of memory keeps its own exception
    // type.
    if (code == ecOutOfMemory) throw EOutOfMemory();
    throw EInOutError(ErrorMessageForCode(-code), -code);
  }
  // Reached by codes with neither a case nor a place in the range, including positive ones given
  // to RaiseSerResult. The number is lost here: the text constructor sets the error code to 0.
  throw ESerException(std::string("Apro exception"));
}

}  // namespace

// The code is stored with the sign it came with, although the text lookup ignores that sign.
ESerException::ESerException(int code) : Exception(ErrorMessageForCode(code)), errorCode_(code) {}

// For errors known only by their text; code 0 marks that no number belongs to them.
ESerException::ESerException(const std::string& text) : Exception(text), errorCode_(0) {}

// Returns an empty string when no row matches, which ErrorMessageForCode takes as the sign to ask
// the system instead.
std::string LookupErrorMessage(int code) {
  const int32_t wanted = std::abs(code);
  // Halving search over the rows by absolute value.
  int low = 0;
  int high = static_cast<int>(kMessageCount) - 1;
  while (low <= high) {
    // Rounds up, so with low 0 and high 1 row 1 is tried first. Either branch below excludes the
    // middle row itself, so the range shrinks in every round and the loop ends.
    const int middle = (low + high + 1) / 2;
    // Compares absolute values, the order in which the rows are sorted; the signed codes are not
    // in ascending order.
    const int32_t value = std::abs(kMessages[middle].code);
    if (value == wanted) return kMessages[middle].text;
    if (value < wanted)
      low = middle + 1;
    else
      high = middle - 1;
  }
  return {};
}

// Makes a text fit for a single line: control characters become blanks and runs of blanks shrink
// to one, so "Bad", a carriage return, a line feed and "file" become "Bad file". A blank at the
// start or end is reduced to one but not removed.
std::string CleanupMessageText(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (char c : text) {
    // Where char is signed, characters from 128 up are negative and would fall below 32; the cast
    // keeps accented letters from turning into blanks.
    const char blankOrChar = static_cast<unsigned char>(c) < 32 ? ' ' : c;
    // Looks at the result and not at the input, so a blank that came from a control character also
    // counts as the one before.
    if (blankOrChar == ' ' && !result.empty() && result.back() == ' ') continue;
    result.push_back(blankOrChar);
  }
  return result;
}

// The table comes first and the system's text second. Only the system's text is cleaned; table
// texts are returned as written, so "CTS " keeps its trailing blank.
std::string ErrorMessageForCode(int code) {
  std::string text = LookupErrorMessage(code);
  if (text.empty()) {
    // System error numbers are positive, while callers such as SetLine return them negated, so the
    // sign is dropped before asking.
    text = SystemErrorText(std::abs(code));
    // Cut before cleaning, so the result can end up shorter than 255 even if the system's text was
    // longer. Cleaning never lengthens a text.
    if (text.size() > 255) text.resize(255);
    text = CleanupMessageText(text);
  }
  // Holds the limit of 255 for table texts as well, which have not passed the cut above.
  if (text.size() > 255) text.resize(255);
  return text;
}

// Raises whatever it is given, zero and positive codes included, so the caller must already know
// that the result is a failure.
void RaiseSerResult(int code) { RaiseMapped(code); }

// Meant to be wrapped around a call: a count or handle of zero or more comes straight back and can
// be used in the same expression, and a negative result leaves as an exception.
int CheckSerResult(int code) {
  if (code >= 0) return code;
  RaiseMapped(code);
}

// As above, except that a component still being loaded gets the negative code back instead of an
// exception. Callers that can run during loading must therefore be ready for a negative return
// value.
int CheckSerResult(const TComponent* component, int code) {
  if (code >= 0 || ComponentIsLoading(component)) return code;
  RaiseMapped(code);
}

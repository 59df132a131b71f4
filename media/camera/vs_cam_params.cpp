/*
 * Keeps a camera's settings as a tree of groups, copies such trees, and carries changes up to the
 * camera. A group finds its camera through its owner, and one process-wide vendor object does the
 * camera-specific part: it reads a group, names what the group supports and supplies the request
 * URLs for a write. List items and WEP data do not write themselves; they climb their owners to
 * the nearest group, which then writes as a whole. Assign copies fields without sending anything.
 * The user list stands apart and reports its changes through events, which are held back while its
 * update count is above zero.
 */
#include "media/camera/vs_cam_params.h"

#include <algorithm>
#include <chrono>
#include <vector>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <typeinfo>

#include "media/camera/vs_camera.h"
#include "platform/base/date_values.h"
#include "platform/base/datetime.h"
#include "platform/base/strings.h"

namespace {

// Returns a reference, so SetCameraVendor and the readers share one slot. It is null until set,
// which is why the code tests it before use, and nothing here deletes the object.
TVsCameraVendor*& Vendor() {
  static TVsCameraVendor* vendor = nullptr;
  return vendor;
}

// A null camera gives false, so code behind this test may dereference the pointer without a check
// of its own.
bool IsIpCamera(const TVsCamera* Camera) { return Camera != nullptr && Camera->DeviceType() == vsdtIPCamera; }

// Matches the exact dynamic class: an object of a class derived from T gives null, just as a null
// source does. The Assign methods then pass the source on to their base class instead of copying
// part of it.
template <class T>
const T* SameClass(const TPersistent* Source) {
  return Source != nullptr && typeid(*Source) == typeid(T) ? static_cast<const T*>(Source) : nullptr;
}

}  // namespace

void SetCameraVendor(TVsCameraVendor* Value) { Vendor() = Value; }
TVsCameraVendor* CameraVendor() { return Vendor(); }

// ---- date values

bool VsTryEncodeDateTime(int Year, int Month, int Day, int Hour, int Minute, int Second, TVsDateTime& Value) {
  // Value is written only when both the date and the time are valid, so a failed call leaves the
  // caller's value alone. Noon on 1 January 1970 gives 25569 + 0.5.
  double date = 0, time = 0;
  if (!TryEncodeDate(Year, Month, Day, date) || !TryEncodeTime(Hour, Minute, Second, 0, time)) return false;
  Value = date + time;
  return true;
}

// Splits by way of whole seconds, so the fields always agree with DateTimeToSeconds.
void VsDecodeDateTime(TVsDateTime Value, int& Year, int& Month, int& Day, int& Hour, int& Minute, int& Second) {
  const std::int64_t seconds = DateTimeToSeconds(Value);
  // C++ division cuts toward zero, so a negative remainder has to take one more day off. For -1
  // second the quotient is 0 and the remainder -1, which gives day -1 and, after the correction of
  // rest below, 23:59:59.
  const std::int64_t days = seconds / 86400 - (seconds % 86400 < 0 ? 1 : 0);
  DecodeDate(static_cast<double>(days), Year, Month, Day);
  std::int64_t rest = seconds % 86400;
  if (rest < 0) rest += 86400;
  Hour = static_cast<int>(rest / 3600);
  Minute = static_cast<int>(rest % 3600 / 60);
  Second = static_cast<int>(rest % 60);
}

std::int64_t DateTimeToSeconds(TVsDateTime DateTime) {
  // Floor rather than a cast keeps the time of day from going negative before day 0: -0.25 becomes
  // day -1 plus 0.75, that is -86400 + 64800 = -21600 seconds.
  const double days = std::floor(DateTime);
  // The time of day rounded to the millisecond, then cut to whole seconds.
  const std::int64_t ms = std::llround((DateTime - days) * 86400000.0);
  // Rounding can lift the last half millisecond of a day to 86400000 ms, which would be second
  // 86400; the cap keeps the result inside the same day.
  return static_cast<std::int64_t>(days) * 86400 + std::min<std::int64_t>(ms / 1000, 86399);
}

// Quotient and remainder carry the same sign, so their sum is right for negative input too: -1
// becomes 0 - 1/86400, which DateTimeToSeconds turns back into -1.
TVsDateTime SecondsToDateTime(std::int64_t Seconds) {
  const std::int64_t days = Seconds / 86400;
  const std::int64_t rest = Seconds % 86400;
  return static_cast<double>(days) + static_cast<double>(rest) / 86400.0;
}

// Takes the clock apart through text and puts it together with VsTryEncodeDateTime. In the pattern
// mm is the month and nn the minute, and the order of the fields must match the sscanf call below.
TVsDateTime VsNow() {
  const TDateTime now = Now();
  const std::string text = FormatDateTime("yyyy mm dd hh nn ss zzz", now);
  int y = 1970, mo = 1, d = 1, h = 0, mi = 0, s = 0, ms = 0;
  TVsDateTime value = 25569.0;
  // All seven numbers must be read and form a valid date; otherwise the result is 25569.0, the day
  // number of 1 January 1970.
  if (std::sscanf(text.c_str(), "%d %d %d %d %d %d %d", &y, &mo, &d, &h, &mi, &s, &ms) != 7 ||
      !VsTryEncodeDateTime(y, mo, d, h, mi, s, value))
    return 25569.0;
  // The encoder takes no milliseconds, so they are added here as a fraction of a day; 500 ms is
  // 500 / 86400000.
  return value + ms / 86400000.0;
}

// ---- base property

TVsCamera* TVsBaseProperty::GetCamera() const {
  // The owner is either the camera itself or the parameter set, and the set answers by the same
  // method from its own owner. With any other owner, or none, the result is null and the callers
  // treat the group as having no camera.
  if (auto* camera = dynamic_cast<TVsCamera*>(owner_)) return camera;
  if (auto* params = dynamic_cast<TVsCameraParameters*>(owner_)) return params->GetCamera();
  return nullptr;
}

// Gives false without asking the vendor when there is no IP camera or no vendor; otherwise the
// vendor's own result.
bool TVsBaseProperty::Refresh() {
  TVsCamera* camera = GetCamera();
  if (!IsIpCamera(camera) || Vendor() == nullptr) return false;
  return Vendor()->ReadParameters(*camera, GroupCode());
}

// The set is emptied first, so a caller that reuses one never sees old entries when there is no IP
// camera or vendor to ask.
void TVsBaseProperty::GetSupportedSet(TVsParamKindSet& Set) const {
  Set.reset();
  TVsCamera* camera = GetCamera();
  if (IsIpCamera(camera) && Vendor() != nullptr) Set = Vendor()->GetKindSet(*camera, GroupCode());
}

std::uint16_t TVsBaseProperty::GetCapabilityWord() const {
  TVsCamera* camera = GetCamera();
  return IsIpCamera(camera) && Vendor() != nullptr ? Vendor()->GetCapabilityWord(*camera, GroupCode()) : 0;
}

// Works like GetSupportedSet but asks for the allowed kinds, and is likewise empty without an IP
// camera or a vendor.
void TVsBaseProperty::GetWritableSet(TVsParamKindSet& Set) const {
  Set.reset();
  TVsCamera* camera = GetCamera();
  if (IsIpCamera(camera) && Vendor() != nullptr) Set = Vendor()->GetAllowedKindSet(*camera, GroupCode());
}

std::uint16_t TVsBaseProperty::GetAllowedCapabilities() const {
  TVsCamera* camera = GetCamera();
  return IsIpCamera(camera) && Vendor() != nullptr ? Vendor()->GetAllowedCapabilityWord(*camera, GroupCode()) : 0;
}

// Returns true when at least one request was handed to the camera; it does not tell whether the
// camera accepted it. With no camera there is nobody to report to, so the answer is a plain false.
bool TVsBaseProperty::WriteToCamera() {
  TVsCamera* camera = GetCamera();
  if (camera == nullptr) return false;
  bool sent = false;
  if (camera->DeviceType() == vsdtIPCamera) {
    // A busy camera gets neither a request nor a report, so a caller can't count on a notification
    // after this false.
    if (camera->IsBusy()) return false;
    // The requests are taken from the values as they are now, before any is sent (a write
    // reads its group back). A group written in one request answers the same URL for every
    // request number: a repeated URL ends the list as well as an empty one.
    std::vector<std::string> urls;
    // The loop ends after 16 requests even if the vendor keeps giving new URLs. If it answers A,
    // B, B, the list holds A and B. Without a vendor it does not run at all, and the write ends as
    // not sent.
    for (int i = 0; Vendor() != nullptr && i < 16; ++i) {
      const std::string url = Vendor()->GetWriteUrl(*camera, GroupCode(), i);
      if (url.empty() || std::find(urls.begin(), urls.end(), url) != urls.end()) break;
      urls.push_back(url);
    }
    for (const std::string& url : urls) {
      camera->WriteParameter(GroupCode(), url);
      sent = true;
    }
  }
  // Covers a camera that is no IP camera, a missing vendor and a group without a write URL. When
  // something was sent, no report is made here.
  if (!sent) camera->ReportSetProperty(false);
  return sent;
}

// ---- items and collections

bool VsWriteUp(TPersistent* From) {
  // Climbs from a nested part to the nearest group and writes that group. An item leads to the
  // owner of its collection and WEP data to its owner, so a change deep in a network entry ends as
  // one write of the surrounding group.
  TPersistent* at = From;
  // The climb stops after eight links, so a loop among owners ends in false instead of running
  // forever.
  for (int guard = 0; at != nullptr && guard < 8; ++guard) {
    if (auto* group = dynamic_cast<TVsBaseProperty*>(at)) return group->WriteToCamera();
    if (auto* item = dynamic_cast<TVsBaseItem*>(at)) {
      at = item->GetOwner();
    } else if (auto* wep = dynamic_cast<TVsWEP*>(at)) {
      at = wep->Owner();
    } else {
      // An owner of another class ends the climb: nothing is written and nothing is reported.
      return false;
    }
  }
  return false;
}

// Climbs the same way as VsWriteUp, but sends only a notification. Status 1 is reported as success
// and any other value as failure. A new kind of owner needs a branch in both functions.
void VsReportUp(TPersistent* From, int Status) {
  TPersistent* at = From;
  for (int guard = 0; at != nullptr && guard < 8; ++guard) {
    if (auto* group = dynamic_cast<TVsBaseProperty*>(at)) {
      if (TVsCamera* camera = group->GetCamera()) camera->ReportSetProperty(Status == 1);
      return;
    }
    if (auto* item = dynamic_cast<TVsBaseItem*>(at)) {
      at = item->GetOwner();
    } else if (auto* wep = dynamic_cast<TVsWEP*>(at)) {
      at = wep->Owner();
    } else {
      return;
    }
  }
}

// Null for an item outside a TVsItemCollection. VsWriteUp and VsReportUp both accept null, so
// changing such an item simply reaches no camera.
TPersistent* TVsBaseItem::GetOwner() const {
  auto* collection = dynamic_cast<TVsItemCollection*>(Collection());
  return collection != nullptr ? collection->GetOwner() : nullptr;
}

// Starts at the owner, not at the item. The collection's update count is not looked at, so
// BeginUpdate on the collection does not hold back these writes.
bool TVsBaseItem::Changed() { return VsWriteUp(GetOwner()); }

void TVsBaseItem::ReportUnchanged(int Status) { VsReportUp(GetOwner(), Status); }

// A string list receives one line per item in collection order, replacing its old lines. Derived
// collections choose the text through ItemText.
void TVsItemCollection::AssignTo(TPersistent* Dest) const {
  if (auto* lines = dynamic_cast<TStrings*>(Dest)) {
    lines->BeginUpdate();
    lines->Clear();
    for (int i = 0; i < Count(); ++i) lines->Add(ItemText(TCollection::Items(i)));
    lines->EndUpdate();
    return;
  }
  TCollection::AssignTo(Dest);
}

// The base constructor must have joined the collection first, because the default name uses
// Index(): the first key is called Key0. Making a key already counts as a change of its group.
TVsWEPKey::TVsWEPKey(TCollection* Collection) : TVsBaseItem(Collection) {
  key_ = "Key" + std::to_string(Index());
  TVsBaseItem::Changed();
}

// Copies the fields directly instead of through the setters, which would each start a write or a
// report.
void TVsWEPKey::Assign(const TPersistent* Source) {
  if (const auto* s = SameClass<TVsWEPKey>(Source)) {
    key_ = s->key_;
    keyBits_ = s->keyBits_;
    return;
  }
  TVsBaseItem::Assign(Source);
}

// Setting the value already held sends no request but is still reported as success, so whoever
// waits for the notification gets one.
void TVsWEPKey::SetKey(const std::string& Value) {
  if (Value == key_) return ReportUnchanged(1);
  key_ = Value;
  TVsBaseItem::Changed();
}

void TVsWEPKey::SetKeyBits(TVsWiFiEncryptionBits Value) {
  if (Value == keyBits_) return ReportUnchanged(1);
  keyBits_ = Value;
  TVsBaseItem::Changed();
}

// The factory makes each item added through the collection a TVsWEPKey, which the static_cast in
// ItemText depends on.
TVsWEPKeyCollection::TVsWEPKeyCollection(TPersistent* Owner)
    : TVsItemCollection(Owner, [](TCollection* c) { return new TVsWEPKey(c); }) {}

std::string TVsWEPKeyCollection::ItemText(const TCollectionItem* Item) const {
  return static_cast<const TVsWEPKey*>(Item)->Key();
}

void TVsWEP::Assign(const TPersistent* Source) {
  if (const auto* s = SameClass<TVsWEP>(Source)) {
    AuthType = s->AuthType;
    KeyFormat = s->KeyFormat;
    DefaultKey = s->DefaultKey;
    Keys.Assign(&s->Keys);
    return;
  }
  TPersistent::Assign(Source);
}

// Fills the fields without a write; the values reach the camera with the next write of the
// surrounding group.
void TVsWEP::SetValues(std::uint8_t A, std::uint8_t F, int D) {
  AuthType = A;
  KeyFormat = F;
  DefaultKey = D;
}

void TVsWPA::Assign(const TPersistent* Source) {
  if (const auto* s = SameClass<TVsWPA>(Source)) {
    PreSharedKey = s->PreSharedKey;
    return;
  }
  TPersistent::Assign(Source);
}

// As with a key, the default name comes from the position, SSID0 for the first, and the new entry
// is offered to the camera at once.
TVsWirelessNetworkItem::TVsWirelessNetworkItem(TCollection* Collection) : TVsBaseItem(Collection) {
  Ssid = "SSID" + std::to_string(Index());
  TVsBaseItem::Changed();
}

// WEP and WPA are copied by their own Assign, so the parts of this item stay in place and keep
// their owner.
void TVsWirelessNetworkItem::Assign(const TPersistent* Source) {
  if (const auto* s = SameClass<TVsWirelessNetworkItem>(Source)) {
    Ssid = s->Ssid;
    Encryption = s->Encryption;
    Mode = s->Mode;
    WEP.Assign(&s->WEP);
    WPA.Assign(&s->WPA);
    Text = s->Text;
    Number = s->Number;
    return;
  }
  TVsBaseItem::Assign(Source);
}

void TVsWirelessNetworkItem::SetValues(const std::string& S, std::uint8_t E, int N, const std::string& T,
                                       std::uint8_t M) {
  Ssid = S;
  Encryption = E;
  Number = N;
  Text = T;
  Mode = M;
}

TVsWirelessNetworkCollection::TVsWirelessNetworkCollection(TPersistent* Owner)
    : TVsItemCollection(Owner, [](TCollection* c) { return new TVsWirelessNetworkItem(c); }) {}

std::string TVsWirelessNetworkCollection::ItemText(const TCollectionItem* Item) const {
  return static_cast<const TVsWirelessNetworkItem*>(Item)->Ssid;
}

// Begins with a placeholder such as Receiver0, which SetReceiver later replaces.
TVsMailReceiver::TVsMailReceiver(TCollection* Collection) : TVsBaseItem(Collection) {
  receiver_ = "Receiver" + std::to_string(Index());
  TVsBaseItem::Changed();
}

TVsMailReceiver::~TVsMailReceiver() {
  // Only a receiver deleted on its own is a change of the mail group; the collection's own end
  // (or its clearing) is not.
  auto* collection = dynamic_cast<TVsItemCollection*>(Collection());
  // The owner is fetched while the item still belongs to the collection, since it can't be reached
  // afterwards. The item then leaves before the write, so that the requests are built from the
  // list without the receiver being deleted.
  if (collection != nullptr && collection->UpdateCount() == 0) {
    TPersistent* owner = collection->GetOwner();
    SetCollection(nullptr);
    VsWriteUp(owner);
  }
}

void TVsMailReceiver::Assign(const TPersistent* Source) {
  if (const auto* s = SameClass<TVsMailReceiver>(Source)) {
    receiver_ = s->receiver_;
    return;
  }
  TVsBaseItem::Assign(Source);
}

// An unchanged address is reported as success without a request; a new one writes the whole mail
// group.
void TVsMailReceiver::SetReceiver(const std::string& Value) {
  if (Value == receiver_) return ReportUnchanged(1);
  receiver_ = Value;
  TVsBaseItem::Changed();
}

TVsMailReceiverCollection::TVsMailReceiverCollection(TPersistent* Owner)
    : TVsItemCollection(Owner, [](TCollection* c) { return new TVsMailReceiver(c); }) {}

std::string TVsMailReceiverCollection::ItemText(const TCollectionItem* Item) const {
  return static_cast<const TVsMailReceiver*>(Item)->Receiver();
}

// ---- groups

void TVsCamNetworkProperties::Assign(const TPersistent* Source) {
  if (const auto* s = SameClass<TVsCamNetworkProperties>(Source)) {
    SetValues(s->Dhcp, s->IpAddress, s->SubnetMask, s->Gateway, s->DnsServer, s->HttpPort);
    return;
  }
  TVsBaseProperty::Assign(Source);
}

// Only stores the values. Assign uses it as well, so a write added here would also go out on each
// copy.
void TVsCamNetworkProperties::SetValues(bool D, const std::string& I, const std::string& M, const std::string& G,
                                        const std::string& N, const std::string& P) {
  Dhcp = D;
  IpAddress = I;
  SubnetMask = M;
  Gateway = G;
  DnsServer = N;
  HttpPort = P;
}

TVsDateTimeParameter::TVsDateTimeParameter(TObject* Owner) : TVsBaseProperty(Owner) {
  // The estimate starts at the initial camera time and runs with the local clock.
  ReferenceTime = VsNow();
}

void TVsDateTimeParameter::Assign(const TPersistent* Source) {
  if (const auto* s = SameClass<TVsDateTimeParameter>(Source)) {
    EpochOffset = s->EpochOffset;
    SyncWithPC = s->SyncWithPC;
    CameraTime = s->CameraTime;
    ReferenceTime = s->ReferenceTime;
    TimeZone = s->TimeZone;
    NtpEnabled = s->NtpEnabled;
    NtpServer = s->NtpServer;
    return;
  }
  TVsBaseProperty::Assign(Source);
}

// Both times must belong to the same moment, since CameraNow uses nothing but their difference.
void TVsDateTimeParameter::SetTimes(TVsDateTime C, TVsDateTime R) {
  CameraTime = C;
  ReferenceTime = R;
}

// If the camera showed 12:00:00 when the local clock showed 12:00:30, the difference is -30
// seconds, and the estimate stays 30 seconds behind the local clock until SetTimes is called
// again.
TVsDateTime TVsDateTimeParameter::CameraNow() const { return VsNow() + (CameraTime - ReferenceTime); }

// Assigning TimeZone directly changes only the stored value; this method also sends the group. An
// unchanged zone is reported as success without a request, provided a camera is there.
void TVsDateTimeParameter::SetTimeZoneAndWrite(int Value) {
  if (Value == TimeZone) {
    if (TVsCamera* camera = GetCamera()) camera->ReportSetProperty(true);
    return;
  }
  TimeZone = Value;
  WriteToCamera();
}

void TVsWirelessLan::Assign(const TPersistent* Source) {
  if (const auto* s = SameClass<TVsWirelessLan>(Source)) {
    Enabled = s->Enabled;
    SelectedIndex = s->SelectedIndex;
    Networks.Assign(&s->Networks);
    return;
  }
  TVsBaseProperty::Assign(Source);
}

// The fields and the list are emptied between EnterBusy and LeaveBusy, because WriteToCamera gives
// up while the camera says it is busy. A return added in between would have to call LeaveBusy too.
void TVsWirelessLan::Clear() {
  TVsCamera* camera = GetCamera();
  if (camera != nullptr) camera->EnterBusy();
  Enabled = false;
  SelectedIndex = 0;
  Networks.Clear();
  if (camera != nullptr) camera->LeaveBusy();
}

// Null for an index outside the list, which includes index 0 right after Clear, when the list is
// empty.
TVsWirelessNetworkItem* TVsWirelessLan::Selected() const {
  return SelectedIndex >= 0 && SelectedIndex < Networks.Count() ? Networks.Items(SelectedIndex) : nullptr;
}

void TVsADSL::Assign(const TPersistent* Source) {
  if (const auto* s = SameClass<TVsADSL>(Source)) {
    SetValues(s->Enabled, s->UserName, s->Password);
    return;
  }
  TVsBaseProperty::Assign(Source);
}

void TVsADSL::SetValues(bool E, const std::string& U, const std::string& P) {
  Enabled = E;
  UserName = U;
  Password = P;
}

void TVsMailAuthentication::Assign(const TPersistent* Source) {
  if (const auto* s = SameClass<TVsMailAuthentication>(Source)) {
    Enabled = s->Enabled;
    UserName = s->UserName;
    Password = s->Password;
    TlsMode = s->TlsMode;
    return;
  }
  TPersistent::Assign(Source);
}

// Receivers and Authentication copy through their own Assign, while the remaining fields are plain
// values.
void TVsMailService::Assign(const TPersistent* Source) {
  if (const auto* s = SameClass<TVsMailService>(Source)) {
    Sender = s->Sender;
    Receivers.Assign(&s->Receivers);
    Server = s->Server;
    Port = s->Port;
    Authentication.Assign(&s->Authentication);
    Flag = s->Flag;
    return;
  }
  TVsBaseProperty::Assign(Source);
}

// The cast holds because the factory of the collection makes TVsMailReceiver items. The address
// goes through SetReceiver, so it is sent like any other change.
void TVsMailService::AddReceiver(const std::string& Address) {
  static_cast<TVsMailReceiver*>(Receivers.Add())->SetReceiver(Address);
}

void TVsFtpService::Assign(const TPersistent* Source) {
  if (const auto* s = SameClass<TVsFtpService>(Source)) {
    Server = s->Server;
    Port = s->Port;
    UserName = s->UserName;
    Password = s->Password;
    Directory = s->Directory;
    Mode = s->Mode;
    UploadEnabled = s->UploadEnabled;
    UploadInterval = s->UploadInterval;
    return;
  }
  TVsBaseProperty::Assign(Source);
}

// Starts with all bits of the motion area set; an area of zeros would have to be stored
// explicitly.
TVsAlarmService::TVsAlarmService(TObject* Owner) : TVsBaseProperty(Owner) {
  std::memset(MotionArea, 0xFF, sizeof MotionArea);
}

void TVsAlarmService::Assign(const TPersistent* Source) {
  if (const auto* s = SameClass<TVsAlarmService>(Source)) {
    MotionArmed = s->MotionArmed;
    MotionSensitivity = s->MotionSensitivity;
    InputArmed = s->InputArmed;
    InputLevel = s->InputLevel;
    IoLinkage = s->IoLinkage;
    OutputLevel = s->OutputLevel;
    MailOnAlarm = s->MailOnAlarm;
    UploadOnAlarm = s->UploadOnAlarm;
    UploadInterval = s->UploadInterval;
    Option = s->Option;
    RecordOnAlarm = s->RecordOnAlarm;
    RecordSeconds = s->RecordSeconds;
    ScheduleEnabled = s->ScheduleEnabled;
    SnapQuality = s->SnapQuality;
    SnapLocation = s->SnapLocation;
    TriggerInterval = s->TriggerInterval;
    // The sizes are those of whole arrays. If either member became a pointer, sizeof would cover
    // just the pointer and both objects would share the data.
    std::memcpy(Schedule, s->Schedule, sizeof Schedule);
    std::memcpy(MotionArea, s->MotionArea, sizeof MotionArea);
    return;
  }
  TVsBaseProperty::Assign(Source);
}

// Looks for any entry other than zero and ignores ScheduleEnabled, so a filled table counts even
// while the schedule is switched off.
bool TVsAlarmService::HasSchedule() const {
  for (const auto& hour : Schedule)
    for (std::uint32_t entry : hour)
      if (entry != 0) return true;
  return false;
}

void TVsPTZSettings::Assign(const TPersistent* Source) {
  if (const auto* s = SameClass<TVsPTZSettings>(Source)) {
    LedMode = s->LedMode;
    LedFlag = s->LedFlag;
    CenterOnStart = s->CenterOnStart;
    PatrolInterval = s->PatrolInterval;
    PatrolType = s->PatrolType;
    PatrolHRounds = s->PatrolHRounds;
    PatrolVRounds = s->PatrolVRounds;
    PatrolRate = s->PatrolRate;
    UpRate = s->UpRate;
    DownRate = s->DownRate;
    LeftRate = s->LeftRate;
    RightRate = s->RightRate;
    return;
  }
  TVsBaseProperty::Assign(Source);
}

// Replaces the inherited single read, because these settings are spread over two groups on the
// camera side, 10 and 11. If reading 10 fails, 11 is not asked for and the result is false.
bool TVsPTZSettings::Refresh() {
  TVsCamera* camera = GetCamera();
  if (!IsIpCamera(camera) || Vendor() == nullptr) return false;
  return Vendor()->ReadParameters(*camera, 10) && Vendor()->ReadParameters(*camera, 11);
}

void TVsDecoder::Assign(const TPersistent* Source) {
  if (const auto* s = SameClass<TVsDecoder>(Source)) {
    BaudRate = s->BaudRate;
    return;
  }
  TVsBaseProperty::Assign(Source);
}

// ---- the parameter set

TVsCameraParameters::TVsCameraParameters(TObject* Owner)
    : TVsBaseProperty(Owner),
      Network(new TVsCamNetworkProperties(this)),
      DateTime(new TVsDateTimeParameter(this)),
      WirelessLan(new TVsWirelessLan(this)),
      ADSL(new TVsADSL(this)),
      Mail(new TVsMailService(this)),
      Ftp(new TVsFtpService(this)),
      Alarm(new TVsAlarmService(this)),
      PTZ(nullptr),
      Decoder(new TVsDecoder(this)) {
  // Made in the body, and so after the groups in the initializer list. Like them it gets this set
  // as its owner, which is how its GetCamera finds the camera.
  PTZ = new TVsPTZSettings(this);
}

// The set owns its nine groups through raw pointers, so a group added to the constructor must be
// deleted here as well.
TVsCameraParameters::~TVsCameraParameters() {
  delete Network;
  delete DateTime;
  delete WirelessLan;
  delete ADSL;
  delete Mail;
  delete Ftp;
  delete Alarm;
  delete Decoder;
  delete PTZ;
}

// The single list of groups for the combined queries below. A group missing from it would still
// work alone, but its abilities would be absent from the totals.
template <class F>
void TVsCameraParameters::EachChild(F Fn) const {
  const TVsBaseProperty* children[] = {Network, WirelessLan, DateTime, ADSL, Mail, Ftp, Alarm, PTZ, Decoder};
  for (const TVsBaseProperty* child : children) Fn(*child);
}

// Copies values into the existing groups and never swaps the pointers, so pointers held elsewhere
// stay valid and each group keeps its owner.
void TVsCameraParameters::Assign(const TPersistent* Source) {
  if (const auto* s = SameClass<TVsCameraParameters>(Source)) {
    CameraId = s->CameraId;
    SystemVersion = s->SystemVersion;
    Alias = s->Alias;
    UPnPEnabled = s->UPnPEnabled;
    Network->Assign(s->Network);
    DateTime->Assign(s->DateTime);
    WirelessLan->Assign(s->WirelessLan);
    ADSL->Assign(s->ADSL);
    Mail->Assign(s->Mail);
    Ftp->Assign(s->Ftp);
    Alarm->Assign(s->Alarm);
    PTZ->Assign(s->PTZ);
    Decoder->Assign(s->Decoder);
    return;
  }
  TVsBaseProperty::Assign(Source);
}

// Joins what the groups support with what the vendor names for the set's own group code. If one
// group gives kinds 1 and 2 and another 2 and 5, the result is 1, 2 and 5.
void TVsCameraParameters::GetSupportedSet(TVsParamKindSet& Set) const {
  TVsParamKindSet all;
  EachChild([&](const TVsBaseProperty& child) {
    TVsParamKindSet one;
    child.GetSupportedSet(one);
    all |= one;
  });
  TVsParamKindSet own;
  // The class name is needed here: a plain call would enter this same method again without end.
  TVsBaseProperty::GetSupportedSet(own);
  Set = all | own;
}

// The same union as in GetSupportedSet, built from the allowed kinds.
void TVsCameraParameters::GetWritableSet(TVsParamKindSet& Set) const {
  TVsParamKindSet all;
  EachChild([&](const TVsBaseProperty& child) {
    TVsParamKindSet one;
    child.GetWritableSet(one);
    all |= one;
  });
  TVsParamKindSet own;
  TVsBaseProperty::GetWritableSet(own);
  Set = all | own;
}

// Ors the words together, so a bit is set when the set itself or at least one group has it: 0x0001
// and 0x0004 give 0x0005. The total does not tell which group a bit came from.
std::uint16_t TVsCameraParameters::GetCapabilityWord() const {
  std::uint16_t word = TVsBaseProperty::GetCapabilityWord();
  EachChild([&](const TVsBaseProperty& child) { word |= child.GetCapabilityWord(); });
  return word;
}

std::uint16_t TVsCameraParameters::GetAllowedCapabilities() const {
  std::uint16_t word = TVsBaseProperty::GetAllowedCapabilities();
  EachChild([&](const TVsBaseProperty& child) { word |= child.GetAllowedCapabilities(); });
  return word;
}

// Zero stands for no camera here, as it does in the two getters below, so a caller can't tell that
// case from a camera that answers 0.
std::uint16_t TVsCameraParameters::GetModelFlags() const {
  TVsCamera* camera = GetCamera();
  return camera != nullptr ? camera->ModelFlags() : 0;
}

int TVsCameraParameters::GetDeviceType() const {
  TVsCamera* camera = GetCamera();
  return camera != nullptr ? camera->DeviceType() : 0;
}

int TVsCameraParameters::GetAccessLevel() const {
  TVsCamera* camera = GetCamera();
  return camera != nullptr ? camera->AccessLevel() : 0;
}

// ---- users

TVsCamUser::TVsCamUser(TCollection* Collection) : TCollectionItem(Collection) {
  // The default name follows the position, User0 for the first, and the old name starts equal to
  // it, so a new user shows no difference.
  userName_ = "User" + std::to_string(Index());
  oldUserName_ = userName_;
  auto* users = dynamic_cast<TVsCamUserCollection*>(Collection);
  // The event comes from inside the constructor, so its handler sees the default name. Under
  // BeginUpdate it is not raised.
  if (users != nullptr && users->UpdateCount() == 0 && users->OnUserAdded) users->OnUserAdded(users, this);
}

// The handler runs before the members are destroyed, so it can still read the name and password of
// the user that is going.
TVsCamUser::~TVsCamUser() {
  auto* users = dynamic_cast<TVsCamUserCollection*>(Collection());
  if (users != nullptr && users->UpdateCount() == 0 && users->OnUserDeleted) users->OnUserDeleted(users, this);
}

// Takes over the old values too and raises no event, so any difference between old and current
// values survives the copy.
void TVsCamUser::Assign(const TPersistent* Source) {
  if (const auto* s = SameClass<TVsCamUser>(Source)) {
    userName_ = s->userName_;
    password_ = s->password_;
    access_ = s->access_;
    oldUserName_ = s->oldUserName_;
    oldPassword_ = s->oldPassword_;
    oldAccess_ = s->oldAccess_;
    return;
  }
  TCollectionItem::Assign(Source);
}

// The event must come before the old values are renewed, as that is when a handler can compare
// them: renaming User0 to admin shows admin as the name and User0 as the old name. During an
// update no event is raised, yet the old values still move on.
void TVsCamUser::ReportChange() {
  auto* users = dynamic_cast<TVsCamUserCollection*>(Collection());
  if (users != nullptr && users->UpdateCount() == 0 && users->OnUserChanged) users->OnUserChanged(users, this);
  oldUserName_ = userName_;
  oldPassword_ = password_;
  oldAccess_ = access_;
}

// Setting the same name does nothing at all; unlike the mail receivers and WEP keys, users give no
// report for it.
void TVsCamUser::SetUserName(const std::string& Value) {
  if (Value == userName_) return;
  userName_ = Value;
  ReportChange();
}

void TVsCamUser::SetPassword(const std::string& Value) {
  if (Value == password_) return;
  password_ = Value;
  ReportChange();
}

void TVsCamUser::SetAccess(TVsUserAccess Value) {
  if (Value == access_) return;
  access_ = Value;
  ReportChange();
}

TVsCamUserCollection::TVsCamUserCollection(TVsCamera* Camera)
    : TCollection([](TCollection* c) { return new TVsCamUser(c); }), camera_(Camera) {}

// The update count stays above zero while the user is made and filled, so neither the added event
// nor the three change events are raised by the item. Afterwards the old values equal the new
// ones.
TVsCamUser* TVsCamUserCollection::AddUser(const std::string& Name, const std::string& Password, TVsUserAccess Access) {
  BeginUpdate();
  TVsCamUser* user = Add();
  user->SetUserName(Name);
  user->SetPassword(Password);
  user->SetAccess(Access);
  EndUpdate();
  return user;
}

// Compares names exactly, upper and lower case included, and returns the first match, or -1 if
// there is none.
int TVsCamUserCollection::IndexOfUser(const std::string& Name) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->UserName() == Name) return i;
  return -1;
}

// Puts just the user names into a string list; passwords and access rights are left out.
void TVsCamUserCollection::AssignTo(TPersistent* Dest) const {
  if (auto* lines = dynamic_cast<TStrings*>(Dest)) {
    lines->BeginUpdate();
    lines->Clear();
    for (int i = 0; i < Count(); ++i) lines->Add(Items(i)->UserName());
    lines->EndUpdate();
    return;
  }
  TCollection::AssignTo(Dest);
}

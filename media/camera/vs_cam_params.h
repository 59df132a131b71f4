// The IP camera's own settings as the camera object mirrors them: a tree of groups under the
// camera's Parameters (network, clock, wireless LAN, PPPoE, mail, FTP, alarm, pan/tilt, serial
// decoder), its Users, and the picture settings it keeps itself (TVsImageSettings).
//
// Every group answers a group code; the vendor interface (registered through SetCameraVendor)
// reads a group from the camera and turns its values into write requests. Without a camera,
// for another device type than vsdtIPCamera or without a registered vendor interface the
// objects are plain data: nothing is read or sent.
//
// A change travels upwards: a published item setter (WEP key, mail receiver) stores a new value
// and calls Changed, which walks item -> collection -> owner up to the first group and asks it
// to WriteToCamera; an unchanged value reports OnSetProperty status 0 at once.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <string>

#include "media/camera/vs_cam_vendor.h"
#include "media/core/vs_media_source.h"
#include "platform/base/collection.h"

class TVsCamera;
class TVsCameraParameters;

// Days since 30 December 1899, the time of day as the fraction.
using TVsDateTime = double;
// Seconds from 30 December 1899 to 1 January 1970.
inline constexpr std::uint32_t VS_UNIX_EPOCH_SECONDS = 25569u * 86400u;

// Whole days x 86400 + hours x 3600 + minutes x 60 + seconds (64 bits: no wrap in 2036).
std::int64_t DateTimeToSeconds(TVsDateTime DateTime);
TVsDateTime SecondsToDateTime(std::int64_t Seconds);
// The local clock as a date value.
TVsDateTime VsNow();
// Date values from and to calendar parts (years 1..9999, times below 24:00:00); false for an
// impossible date or time.
bool VsTryEncodeDateTime(int Year, int Month, int Day, int Hour, int Minute, int Second, TVsDateTime& Value);
void VsDecodeDateTime(TVsDateTime Value, int& Year, int& Month, int& Day, int& Hour, int& Minute, int& Second);

// Picture settings kept in the camera object (filled by the vendor readers).
struct TVsImageSettings {
  std::uint8_t Quality = 0;   // used by some vendor stream URLs
  std::uint8_t Option1 = 0;   // further options the readers fill
  int Option2 = 1;
  int Brightness = 96;
  int Contrast = 4;
  std::uint8_t Mode = 0;
  int Hue = 50;
  int Saturation = 50;
  int Sharpness = 50;
  int Orientation = 0;        // bit 0 flipped, bit 1 mirrored
  std::string Description;
};

// Base of every group: the owner is the camera or the TVsCameraParameters object.
class TVsBaseProperty : public TPersistent {
public:
  explicit TVsBaseProperty(TObject* Owner) : owner_(Owner) {}
  TObject* Owner() const { return owner_; }
  virtual std::uint8_t GroupCode() const = 0;

  // The camera through the owners; nullptr when there is none.
  TVsCamera* GetCamera() const;
  // Runs the vendor reader of this group; false without a camera or for other device types.
  virtual bool Refresh();
  virtual void GetSupportedSet(TVsParamKindSet& Set) const;
  virtual std::uint16_t GetCapabilityWord() const;
  virtual void GetWritableSet(TVsParamKindSet& Set) const;
  virtual std::uint16_t GetAllowedCapabilities() const;
  // Sends the group's write requests (as many as the vendor gives); false when none was sent,
  // which reports OnSetProperty status 1.
  virtual bool WriteToCamera();

private:
  TObject* owner_;
};

// Base of the collection items whose changes travel up to a group.
class TVsBaseItem : public TCollectionItem {
public:
  explicit TVsBaseItem(TCollection* Collection) : TCollectionItem(Collection) {}
  // The owner of the item's collection (TVsWEP for a key, the group for the others).
  virtual TPersistent* GetOwner() const;
  virtual bool Changed();
  virtual void ReportUnchanged(int Status);
};

// A collection of TVsBaseItem that knows its owner; its items go into a TStrings one per line.
class TVsItemCollection : public TCollection {
public:
  TVsItemCollection(TPersistent* Owner, TItemFactory Factory) : TCollection(std::move(Factory)), owner_(Owner) {}
  TPersistent* GetOwner() const { return owner_; }

protected:
  void AssignTo(TPersistent* Dest) const override;
  virtual std::string ItemText(const TCollectionItem* Item) const = 0;

private:
  TPersistent* owner_;
};

// Walks up from an object of the parameter tree to the first group and asks it to write;
// false when the walk finds none.
bool VsWriteUp(TPersistent* From);
void VsReportUp(TPersistent* From, int Status);

class TVsCamNetworkProperties : public TVsBaseProperty {
public:
  using TVsBaseProperty::TVsBaseProperty;
  std::uint8_t GroupCode() const override { return 3; }
  void Assign(const TPersistent* Source) override;
  void SetValues(bool Dhcp, const std::string& Ip, const std::string& Mask, const std::string& Gateway,
                 const std::string& Dns, const std::string& Port);
  bool Dhcp = false;  // the write request leaves the IP address out
  std::string IpAddress = "192.168.0.1";
  std::string SubnetMask = "255.255.255.0";
  std::string Gateway = "192.168.1.0";
  std::string DnsServer = "192.168.1.0";
  std::string HttpPort = "80";
};

class TVsDateTimeParameter : public TVsBaseProperty {
public:
  explicit TVsDateTimeParameter(TObject* Owner);
  std::uint8_t GroupCode() const override { return 2; }
  void Assign(const TPersistent* Source) override;
  void SetTimes(TVsDateTime CameraTime, TVsDateTime ReferenceTime);
  // The estimate of the camera's clock: now + (camera time - reference time).
  TVsDateTime CameraNow() const;
  // Unchanged: OnSetProperty status 0; else store and write.
  void SetTimeZoneAndWrite(int Value);

  std::uint32_t EpochOffset = VS_UNIX_EPOCH_SECONDS;
  bool SyncWithPC = false;  // the write request sets the camera's clock
  TVsDateTime CameraTime = 25569.0;
  TVsDateTime ReferenceTime = 0;
  int TimeZone = 0;  // seconds
  bool NtpEnabled = false;
  std::string NtpServer;
};

class TVsWirelessNetworkItem;
class TVsWEP;

enum TVsWiFiEncryptionBits { vseb64bits, vseb128bits };

class TVsWEPKey : public TVsBaseItem {
public:
  explicit TVsWEPKey(TCollection* Collection);
  void Assign(const TPersistent* Source) override;
  const std::string& Key() const { return key_; }
  void SetKey(const std::string& Value);
  TVsWiFiEncryptionBits KeyBits() const { return keyBits_; }
  void SetKeyBits(TVsWiFiEncryptionBits Value);
  std::string DisplayName() const override { return key_; }

private:
  std::string key_;
  TVsWiFiEncryptionBits keyBits_ = vseb64bits;
};

class TVsWEPKeyCollection : public TVsItemCollection {
public:
  explicit TVsWEPKeyCollection(TPersistent* Owner);
  TVsWEPKey* Items(int Index) const { return static_cast<TVsWEPKey*>(TCollection::Items(Index)); }
  TVsWEPKey* Add() { return static_cast<TVsWEPKey*>(TCollection::Add()); }

protected:
  std::string ItemText(const TCollectionItem* Item) const override;
};

class TVsWEP : public TPersistent {
public:
  explicit TVsWEP(TPersistent* Owner) : owner_(Owner), Keys(this) {}
  TPersistent* Owner() const { return owner_; }
  void Assign(const TPersistent* Source) override;
  void SetValues(std::uint8_t AuthType, std::uint8_t KeyFormat, int DefaultKey);

private:
  TPersistent* owner_;

public:
  std::uint8_t AuthType = 0;
  std::uint8_t KeyFormat = 0;
  int DefaultKey = 1;
  TVsWEPKeyCollection Keys;
};

class TVsWPA : public TPersistent {
public:
  explicit TVsWPA(TPersistent* Owner) : owner_(Owner) {}
  TPersistent* Owner() const { return owner_; }
  void Assign(const TPersistent* Source) override;
  std::string PreSharedKey;

private:
  TPersistent* owner_;
};

class TVsWirelessNetworkItem : public TVsBaseItem {
public:
  explicit TVsWirelessNetworkItem(TCollection* Collection);
  void Assign(const TPersistent* Source) override;
  void SetValues(const std::string& Ssid, std::uint8_t Encryption, int Number, const std::string& Text,
                 std::uint8_t Mode);
  std::string DisplayName() const override { return Ssid; }

  std::string Ssid;
  std::uint8_t Encryption = 0;  // 0 none, 1 WEP, above 1 WPA kinds
  std::uint8_t Mode = 0;
  TVsWEP WEP{this};
  TVsWPA WPA{this};
  std::string Text;
  int Number = -1;
};

class TVsWirelessNetworkCollection : public TVsItemCollection {
public:
  explicit TVsWirelessNetworkCollection(TPersistent* Owner);
  TVsWirelessNetworkItem* Items(int Index) const {
    return static_cast<TVsWirelessNetworkItem*>(TCollection::Items(Index));
  }
  TVsWirelessNetworkItem* Add() { return static_cast<TVsWirelessNetworkItem*>(TCollection::Add()); }

protected:
  std::string ItemText(const TCollectionItem* Item) const override;
};

class TVsWirelessLan : public TVsBaseProperty {
public:
  explicit TVsWirelessLan(TObject* Owner) : TVsBaseProperty(Owner), Networks(this) {}
  std::uint8_t GroupCode() const override { return 4; }
  void Assign(const TPersistent* Source) override;
  // Off, selection 0, no networks; the camera counts as busy meanwhile (nothing is written).
  void Clear();
  // The selected network, or nullptr when the index names none.
  TVsWirelessNetworkItem* Selected() const;

  bool Enabled = false;
  int SelectedIndex = -1;
  TVsWirelessNetworkCollection Networks;
};

class TVsADSL : public TVsBaseProperty {
public:
  using TVsBaseProperty::TVsBaseProperty;
  std::uint8_t GroupCode() const override { return 5; }
  void Assign(const TPersistent* Source) override;
  void SetValues(bool Enabled, const std::string& User, const std::string& Password);
  bool Enabled = false;
  std::string UserName;
  std::string Password;
};

class TVsMailReceiver : public TVsBaseItem {
public:
  explicit TVsMailReceiver(TCollection* Collection);
  ~TVsMailReceiver() override;
  void Assign(const TPersistent* Source) override;
  const std::string& Receiver() const { return receiver_; }
  void SetReceiver(const std::string& Value);
  std::string DisplayName() const override { return receiver_; }

private:
  std::string receiver_;
};

class TVsMailReceiverCollection : public TVsItemCollection {
public:
  explicit TVsMailReceiverCollection(TPersistent* Owner);
  TVsMailReceiver* Items(int Index) const { return static_cast<TVsMailReceiver*>(TCollection::Items(Index)); }

protected:
  std::string ItemText(const TCollectionItem* Item) const override;
};

class TVsMailAuthentication : public TPersistent {
public:
  explicit TVsMailAuthentication(TPersistent* Owner) : owner_(Owner) {}
  TPersistent* Owner() const { return owner_; }
  void Assign(const TPersistent* Source) override;
  bool Enabled = false;
  std::string UserName;
  std::string Password;
  std::uint8_t TlsMode = 0;

private:
  TPersistent* owner_;
};

class TVsMailService : public TVsBaseProperty {
public:
  explicit TVsMailService(TObject* Owner) : TVsBaseProperty(Owner), Receivers(this), Authentication(this) {}
  std::uint8_t GroupCode() const override { return 6; }
  void Assign(const TPersistent* Source) override;
  // Adds one receiver with this address.
  void AddReceiver(const std::string& Address);

  std::string Sender;
  TVsMailReceiverCollection Receivers;
  std::string Server;
  std::string Port = "25";
  TVsMailAuthentication Authentication;
  bool Flag = false;  // the camera's mail-enabled or Internet-IP option
};

class TVsFtpService : public TVsBaseProperty {
public:
  using TVsBaseProperty::TVsBaseProperty;
  std::uint8_t GroupCode() const override { return 7; }
  void Assign(const TPersistent* Source) override;
  std::string Server;
  std::string Port = "21";
  std::string UserName;
  std::string Password;
  std::string Directory;
  std::uint8_t Mode = 1;  // 0 passive
  bool UploadEnabled = false;
  int UploadInterval = 1;
};

class TVsAlarmService : public TVsBaseProperty {
public:
  explicit TVsAlarmService(TObject* Owner);
  std::uint8_t GroupCode() const override { return 8; }
  void Assign(const TPersistent* Source) override;
  // Any schedule entry is not zero.
  bool HasSchedule() const;

  bool MotionArmed = false;
  int MotionSensitivity = 5;
  std::uint8_t InputArmed = 0;
  std::uint8_t InputLevel = 0;
  std::uint8_t IoLinkage = 0;
  std::uint8_t OutputLevel = 0;
  std::uint8_t MailOnAlarm = 0;
  std::uint8_t UploadOnAlarm = 0;
  int UploadInterval = 1;
  std::uint8_t Option = 0;
  std::uint8_t RecordOnAlarm = 0;
  int RecordSeconds = 30;
  std::uint8_t ScheduleEnabled = 0;
  std::uint8_t SnapQuality = 1;
  std::uint8_t SnapLocation = 1;
  int TriggerInterval = 0;
  // [hour][day], Sunday first; the low 4 bits are the hour's quarters.
  std::uint32_t Schedule[24][7] = {};
  // 0 or 1 once a camera filled it.
  std::uint32_t MotionArea[10][10];
};

class TVsPTZSettings : public TVsBaseProperty {
public:
  using TVsBaseProperty::TVsBaseProperty;
  std::uint8_t GroupCode() const override { return 10; }
  void Assign(const TPersistent* Source) override;
  // Group 10 and, when that succeeds, group 11.
  bool Refresh() override;
  std::uint8_t LedMode = 2;
  std::uint8_t LedFlag = 0;
  bool CenterOnStart = false;
  int PatrolInterval = 0;
  std::uint8_t PatrolType = 3;
  int PatrolHRounds = 100;
  int PatrolVRounds = 100;
  int PatrolRate = 100;
  int UpRate = 100;
  int DownRate = 100;
  int LeftRate = 100;
  int RightRate = 100;
};

class TVsDecoder : public TVsBaseProperty {
public:
  using TVsBaseProperty::TVsBaseProperty;
  std::uint8_t GroupCode() const override { return 9; }
  void Assign(const TPersistent* Source) override;
  int BaudRate = 0;
};

// The whole parameter set of a camera (device information plus the nine groups).
class TVsCameraParameters : public TVsBaseProperty {
public:
  // Owner: the camera (or nullptr for a free-standing tree).
  explicit TVsCameraParameters(TObject* Owner);
  ~TVsCameraParameters() override;
  std::uint8_t GroupCode() const override { return 12; }
  void Assign(const TPersistent* Source) override;
  void GetSupportedSet(TVsParamKindSet& Set) const override;
  std::uint16_t GetCapabilityWord() const override;
  void GetWritableSet(TVsParamKindSet& Set) const override;
  std::uint16_t GetAllowedCapabilities() const override;
  // Writes nothing.
  bool WriteToCamera() override { return false; }
  std::uint16_t GetModelFlags() const;
  int GetDeviceType() const;
  int GetAccessLevel() const;

  std::string CameraId;
  std::string SystemVersion;
  std::string Alias;
  TVsCamNetworkProperties* Network;
  TVsDateTimeParameter* DateTime;
  TVsWirelessLan* WirelessLan;
  TVsADSL* ADSL;
  bool UPnPEnabled = false;
  TVsMailService* Mail;
  TVsFtpService* Ftp;
  TVsAlarmService* Alarm;
  TVsPTZSettings* PTZ;
  TVsDecoder* Decoder;

private:
  template <class F>
  void EachChild(F Fn) const;
};

// One account of the camera. Changing a value calls the collection's "changed" callback before
// the copy of the last reported values (OldUserName ...) is updated.
class TVsCamUser : public TCollectionItem {
public:
  explicit TVsCamUser(TCollection* Collection);
  ~TVsCamUser() override;
  void Assign(const TPersistent* Source) override;
  const std::string& UserName() const { return userName_; }
  void SetUserName(const std::string& Value);
  const std::string& Password() const { return password_; }
  void SetPassword(const std::string& Value);
  TVsUserAccess Access() const { return access_; }
  void SetAccess(TVsUserAccess Value);
  std::string DisplayName() const override { return userName_; }
  const std::string& OldUserName() const { return oldUserName_; }
  const std::string& OldPassword() const { return oldPassword_; }
  TVsUserAccess OldAccess() const { return oldAccess_; }

private:
  void ReportChange();
  std::string userName_, password_, oldUserName_, oldPassword_;
  TVsUserAccess access_ = uaNone, oldAccess_ = uaNone;
};

class TVsCamUserCollection : public TCollection {
public:
  using TUserEvent = std::function<void(TObject* Sender, TVsCamUser* Item)>;
  explicit TVsCamUserCollection(TVsCamera* Camera);
  TVsCamera* GetOwner() const { return camera_; }
  TVsCamUser* Items(int Index) const { return static_cast<TVsCamUser*>(TCollection::Items(Index)); }
  TVsCamUser* Add() { return static_cast<TVsCamUser*>(TCollection::Add()); }
  // Adds a user with these values (no callback runs while the collection is updating).
  TVsCamUser* AddUser(const std::string& Name, const std::string& Password, TVsUserAccess Access);
  // Case-sensitive; -1 when no user has the name.
  int IndexOfUser(const std::string& Name) const;

  TUserEvent OnUserAdded, OnUserChanged, OnUserDeleted;

protected:
  void AssignTo(TPersistent* Dest) const override;

private:
  TVsCamera* camera_;
};

// Pictures of mini-HTML texts: THTMLPicture keeps the encoded bytes of any picture the drawing
// layer decodes (BMP, GIF, JPEG, PNG, ...), measures and draws them, and for GIF data counts the
// frames and reads where a chosen frame stands. THTMLPictureCache keeps pictures loaded by
// source ("RES://name" from the program's resources, "FILE://path"); TPictureContainer holds
// named pictures for <IMG SRC="name">.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/collection.h"
#include "platform/base/component.h"
#include "platform/graphics/picture.h"
#include "ui/gdiplus/gdip_picture.h"

class THTMLPicture : public TEncodedPicture {
public:
  THTMLPicture();

  bool Stretch() const { return stretch_; }
  void SetStretch(bool Value) { stretch_ = Value; }
  int Frame() const { return frame_; }
  // Measures again (bytes present) and fires OnFrameChange.
  void SetFrame(int Value);
  // -1 when the bytes are not GIF; else the number of frames (counted once).
  int CountFrames();
  bool HasGifSignature() const;
  int FrameXPos() const { return frameX_; }
  int FrameYPos() const { return frameY_; }
  int FrameWidth() const { return frameWidth_; }
  int FrameHeight() const { return frameHeight_; }
  int AnimationWidth() const { return animWidth_; }
  int AnimationHeight() const { return animHeight_; }
  const std::string& ID() const { return id_; }
  const std::string& PendingURL() const { return url_; }
  bool Asynch() const { return asynch_; }
  void SetAsynch(bool Value) { asynch_ = Value; }
  bool Busy() const { return busy_; }

  // Copies the stream's remaining bytes, measures, fires OnChange.
  void LoadFromStream(TStream& Stream) override;
  void LoadFromBytes(const std::vector<std::uint8_t>& Data) override;
  // A file that cannot be read leaves the picture empty (nothing is raised).
  void LoadFromFile(const std::string& FileName) override;
  // The program's data resource of that name (platform/graphics/resources.h); nothing when absent.
  void LoadNamedResource(const std::string& Name);
  // "RES://name" and "FILE://path" (any case) load; any other source is not fetched: the picture
  // stays empty and not busy.
  void LoadFromSource(const std::string& Source);
  // The component-streamed form: loads and measures without OnChange.
  void ReadData(TStream& Stream);
  void Assign(const TGraphic* Source);
  void Draw(TCanvas& Canvas, const TRect& Dest) override;
  std::unique_ptr<TGraphic> Clone() const override;

  TNotifyEvent OnFrameChange;

private:
  void Reset();
  void Measure();
  void TakeBytes(std::vector<std::uint8_t> Bytes);
  bool stretch_ = false;
  int frame_ = 1;
  int frameCount_ = -1;
  int frameX_ = 0, frameY_ = 0, frameWidth_ = 0, frameHeight_ = 0;
  int animWidth_ = 0, animHeight_ = 0;
  std::string id_;
  std::string url_;
  bool asynch_ = true;
  bool busy_ = false;
};

// Pictures loaded by source, owned, looked up by their source identifier.
class THTMLPictureCache {
public:
  THTMLPictureCache() = default;
  THTMLPictureCache(const THTMLPictureCache&) = delete;
  THTMLPictureCache& operator=(const THTMLPictureCache&) = delete;
  THTMLPicture* AddNew();
  // The first picture whose identifier equals Id (case-sensitive); null when none.
  THTMLPicture* FindByIdentifier(const std::string& Id) const;
  THTMLPicture* ItemAt(int Index) const;
  int Count() const { return static_cast<int>(items_.size()); }
  void FreeAll() { items_.clear(); }

private:
  std::vector<std::unique_ptr<THTMLPicture>> items_;
};

class TPictureItem : public TCollectionItem {
public:
  explicit TPictureItem(TCollection* Collection);
  THTMLPicture& Picture() { return *picture_; }
  // Assigns the graphic into the item's own picture.
  void SetPicture(const TGraphic* Value) { picture_->Assign(Value); }
  const std::string& Name() const { return name_; }
  void SetName(const std::string& Value) { name_ = Value; }
  int Tag() const { return tag_; }
  void SetTag(int Value) { tag_ = Value; }
  void Assign(const TPersistent* Source) override;

private:
  std::unique_ptr<THTMLPicture> picture_;
  std::string name_;
  int tag_ = 0;
};

class TPictureContainer;

class TPictureCollection : public TOwnedCollection {
public:
  explicit TPictureCollection(TPictureContainer* Owner);
  TPictureItem* Add() { return static_cast<TPictureItem*>(TCollection::Add()); }
  TPictureItem* Items(int Index) const { return static_cast<TPictureItem*>(TCollection::Items(Index)); }
  TPictureContainer* Container() const { return container_; }

private:
  TPictureContainer* container_;
};

class TPictureContainer : public TComponent {
public:
  explicit TPictureContainer(TComponent* AOwner = nullptr);
  ~TPictureContainer() override;
  TPictureCollection& Items() { return *items_; }
  std::string Version() const { return "2.1.1.0"; }
  int GetVersionNr() const { return 0x02010100; }
  // The picture of the first item with that name (compared upper-cased); null when none.
  TGraphic* PictureByName(const std::string& Name);
  // A new picture assigned from the first matching item (null when none); the container owns it
  // and frees it at the next call.
  TPicture* BitmapByName(const std::string& Name);
  // Controls showing the container's pictures: Changed asks each to repaint.
  void RegisterControl(TComponent* Control, std::function<void()> Invalidate);
  void Changed();
  TNotifyEvent OnChange;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  std::unique_ptr<TPictureCollection> items_;
  std::vector<std::pair<TComponent*, std::function<void()>>> controls_;
  std::unique_ptr<TPicture> lastBitmap_;
};

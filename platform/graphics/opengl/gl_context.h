// An OpenGL rendering context (stands in for a context made on a window's device context): the
// context draws off the screen into a frame buffer of the size it is made current with, through
// the few fixed-function calls below, and the finished picture is read back for the control to
// show. Create answers false where no context can be made (Qt's offscreen platform without a
// display, or OpenGL switched off for a test); callers then keep drawing in software.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/graphics.h"

class TBitmap;

// Off: no context can be made (a machine without OpenGL). On by default.
void SetOpenGLAllowed(bool Allowed);
bool OpenGLAllowed();

class TGLContext {
public:
  TGLContext();
  ~TGLContext();
  TGLContext(const TGLContext&) = delete;
  TGLContext& operator=(const TGLContext&) = delete;

  bool Create();
  bool Valid() const;
  // The driver's extension names, separated by blanks.
  const std::string& Extensions() const { return extensions_; }
  const std::string& Renderer() const { return renderer_; }
  // Makes the context current on a target Width x Height (made again when the size changed).
  bool MakeCurrent(int Width, int Height);
  void DoneCurrent();

  // --- drawing; the context is current
  unsigned GenTexture();
  void DeleteTexture(unsigned Name);
  // Linear filters, repeated in both directions.
  void InitTexture(unsigned Name);
  void Viewport(int X, int Y, int Width, int Height);
  void ClearColor(TColor Color);
  // Colour and depth.
  void Clear();
  // Projection (0, Width, Height, 0, -1, 1) with y growing downwards, identity model view,
  // no depth test, 2D texturing replacing the colour.
  void Setup2D(int Width, int Height);
  // BGRA pixels, rows top-down without gaps.
  void UploadTexture(unsigned Name, const void* Pixels, int Width, int Height);
  // The texture on R at depth Z, its top-left corner at R's top-left.
  void DrawTexturedQuad(unsigned Name, const TRect& R, float Z);
  // A closed line through Points at depth Z in Color, without texture.
  void DrawLineLoop(const std::vector<TPoint>& Points, TColor Color, float Z);
  void Flush();
  // The target's pixels, top row first.
  void ReadPixels(TBitmap& Into);

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string extensions_, renderer_;
};

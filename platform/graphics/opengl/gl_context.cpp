/*
 * Draws with fixed-function OpenGL into an off-screen frame buffer and reads the result back as a
 * bitmap. Create has to succeed first; it resolves the needed calls but leaves the context not
 * current. A frame then runs from MakeCurrent, which supplies a target of the wanted size, through
 * Setup2D and the drawing calls to ReadPixels, and ends with DoneCurrent. The drawing calls act on
 * whatever context is current, so they belong between MakeCurrent and DoneCurrent.
 */
#include "platform/graphics/opengl/gl_context.h"

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <atomic>

#include "platform/graphics/bitmap.h"

namespace {

std::atomic<bool> gAllowed{true};

// Red sits in the low byte: a ColorToRGB result of 0x0080FF gives R = 255/255 = 1, G = 128/255,
// about 0.5, and B = 0.
void RGBOf(TColor Color, float& R, float& G, float& B) {
  const std::uint32_t c = ColorToRGB(Color);
  R = static_cast<float>(c & 0xFF) / 255.0f;
  G = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
  B = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
}

// The fixed-function calls that Qt's function table leaves out, resolved through the context.
struct FixedFunctions {
  void (*MatrixMode)(GLenum) = nullptr;
  void (*LoadIdentity)() = nullptr;
  void (*Ortho)(double, double, double, double, double, double) = nullptr;
  void (*TexEnvi)(GLenum, GLenum, GLint) = nullptr;
  void (*Begin)(GLenum) = nullptr;
  void (*End)() = nullptr;
  void (*TexCoord2f)(float, float) = nullptr;
  void (*Vertex3f)(float, float, float) = nullptr;
  void (*Color3f)(float, float, float) = nullptr;

  bool Resolve(QOpenGLContext& Context) {
    auto get = [&](auto& Entry, const char* Name) {
      // Entry is deduced as a reference to the function pointer, so the reference is stripped to
      // get a type the address can be cast to.
      Entry = reinterpret_cast<std::remove_reference_t<decltype(Entry)>>(Context.getProcAddress(Name));
      return Entry != nullptr;
    };
    // The chain stops at the first name that is not found and leaves the later entries null;
    // Create then discards the whole Impl, so a valid context has all of them.
    return get(MatrixMode, "glMatrixMode") && get(LoadIdentity, "glLoadIdentity") && get(Ortho, "glOrtho") &&
           get(TexEnvi, "glTexEnvi") && get(Begin, "glBegin") && get(End, "glEnd") &&
           get(TexCoord2f, "glTexCoord2f") && get(Vertex3f, "glVertex3f") && get(Color3f, "glColor3f");
  }
};

constexpr GLenum kModelView = 0x1700, kProjection = 0x1701, kQuads = 0x0007, kLineLoop = 0x0002,
                 kTextureEnv = 0x2300, kTextureEnvMode = 0x2200, kReplace = 0x1E01, kBgra = 0x80E1;

}  // namespace

// Create is what consults the flag, so switching it off leaves contexts that already exist
// working.
void SetOpenGLAllowed(bool Allowed) { gAllowed = Allowed; }
bool OpenGLAllowed() { return gAllowed; }

struct TGLContext::Impl {
  QOpenGLContext context;
  QOffscreenSurface surface;
  QOpenGLFunctions* gl = nullptr;
  FixedFunctions fixed;
  // The target: a frame buffer with a colour texture and a depth buffer.
  GLuint frameBuffer = 0, colour = 0, depth = 0;
  int width = 0, height = 0;

  // Needs the context current, as the names belong to it. Zeroing names and size makes a second
  // call do nothing and has the next MakeCurrent build a new target.
  void DropTarget() {
    if (frameBuffer != 0) gl->glDeleteFramebuffers(1, &frameBuffer);
    if (colour != 0) gl->glDeleteTextures(1, &colour);
    if (depth != 0) gl->glDeleteRenderbuffers(1, &depth);
    frameBuffer = colour = depth = 0;
    width = height = 0;
  }
  bool MakeTarget(int W, int H) {
    DropTarget();
    gl->glGenTextures(1, &colour);
    gl->glBindTexture(GL_TEXTURE_2D, colour);
    // The null pointer reserves storage without filling it, so the pixels are undefined until
    // Clear or drawing sets them.
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, W, H, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl->glGenRenderbuffers(1, &depth);
    gl->glBindRenderbuffer(GL_RENDERBUFFER, depth);
    gl->glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, W, H);
    gl->glGenFramebuffers(1, &frameBuffer);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    // The driver may refuse this combination of attachments. Dropping everything puts frameBuffer
    // back to 0, so a half-built target is not taken for a usable one.
    if (gl->glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      DropTarget();
      return false;
    }
    width = W;
    height = H;
    return true;
  }
};

TGLContext::TGLContext() = default;

TGLContext::~TGLContext() {
  // Deleting the target's names requires their context to be current. impl_ is null when Create
  // has not succeeded, and then there is nothing to delete.
  if (impl_ && impl_->context.makeCurrent(&impl_->surface)) {
    impl_->DropTarget();
    impl_->context.doneCurrent();
  }
}

bool TGLContext::Create() {
  if (!gAllowed) return false;
  auto impl = std::make_unique<Impl>();
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  // A core profile lacks glBegin, glMatrixMode and the like, hence the compatibility profile; an
  // OpenGL ES context is turned down below for the same reason.
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  impl->context.setFormat(format);
  if (!impl->context.create() || impl->context.isOpenGLES()) return false;
  // Takes the format the context really got, which may differ from the one requested, so that
  // surface and context are compatible in makeCurrent.
  impl->surface.setFormat(impl->context.format());
  impl->surface.create();
  if (!impl->surface.isValid() || !impl->context.makeCurrent(&impl->surface)) return false;
  impl->gl = impl->context.functions();
  const bool usable = impl->gl->hasOpenGLFeature(QOpenGLFunctions::Framebuffers) && impl->fixed.Resolve(impl->context);
  auto text = [&](GLenum Name) {
    const GLubyte* s = impl->gl->glGetString(Name);
    // glGetString may answer null, from which a std::string must not be built.
    return s == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(s));
  };
  if (usable) {
    extensions_ = text(GL_EXTENSIONS);
    renderer_ = text(GL_RENDERER);
  }
  impl->context.doneCurrent();
  if (!usable) return false;
  // Handed over as the last step: after a failure on a new object impl_ stays null, and Valid
  // answers false.
  impl_ = std::move(impl);
  return true;
}

bool TGLContext::Valid() const { return impl_ != nullptr; }

bool TGLContext::MakeCurrent(int Width, int Height) {
  if (!impl_ || Width <= 0 || Height <= 0 || !impl_->context.makeCurrent(&impl_->surface)) return false;
  // A new size replaces the target and loses its pixels: after 640 x 480, asking for 800 x 600
  // rebuilds it, while asking for 640 x 480 again keeps the picture.
  if (impl_->frameBuffer == 0 || impl_->width != Width || impl_->height != Height) {
    if (!impl_->MakeTarget(Width, Height)) {
      impl_->context.doneCurrent();
      return false;
    }
  }
  // Needed even when the target is kept, because DoneCurrent bound the default frame buffer.
  impl_->gl->glBindFramebuffer(GL_FRAMEBUFFER, impl_->frameBuffer);
  return true;
}

void TGLContext::DoneCurrent() {
  if (!impl_) return;
  impl_->gl->glBindFramebuffer(GL_FRAMEBUFFER, impl_->context.defaultFramebufferObject());
  impl_->context.doneCurrent();
}

unsigned TGLContext::GenTexture() {
  // 0 is not a texture name in GL, so it tells the caller that no context exists, and
  // DeleteTexture ignores it.
  GLuint name = 0;
  if (impl_) impl_->gl->glGenTextures(1, &name);
  return name;
}

void TGLContext::DeleteTexture(unsigned Name) {
  if (!impl_ || Name == 0) return;
  const GLuint name = Name;
  impl_->gl->glDeleteTextures(1, &name);
}

void TGLContext::InitTexture(unsigned Name) {
  auto* gl = impl_->gl;
  gl->glBindTexture(GL_TEXTURE_2D, Name);
  gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

void TGLContext::Viewport(int X, int Y, int Width, int Height) { impl_->gl->glViewport(X, Y, Width, Height); }

void TGLContext::ClearColor(TColor Color) {
  float r, g, b;
  RGBOf(Color, r, g, b);
  impl_->gl->glClearColor(r, g, b, 1.0f);
}

void TGLContext::Clear() { impl_->gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }

void TGLContext::Setup2D(int Width, int Height) {
  const FixedFunctions& f = impl_->fixed;
  f.MatrixMode(kProjection);
  f.LoadIdentity();
  // Bottom is given as Height and top as 0, which turns y downwards: in a target 480 high, y = 0
  // is the upper edge, GL's row 479, which ReadPixels mirrors to image row 0.
  f.Ortho(0, Width, Height, 0, -1, 1);
  f.MatrixMode(kModelView);
  f.LoadIdentity();
  impl_->gl->glDisable(GL_DEPTH_TEST);
  impl_->gl->glEnable(GL_TEXTURE_2D);
  // With replace, a texel's colour is taken as it is, so the current Color3f does not tint
  // textured quads.
  f.TexEnvi(kTextureEnv, kTextureEnvMode, kReplace);
}

void TGLContext::UploadTexture(unsigned Name, const void* Pixels, int Width, int Height) {
  auto* gl = impl_->gl;
  gl->glBindTexture(GL_TEXTURE_2D, Name);
  // Four-byte pixels make each row a multiple of 4 bytes, so this alignment adds no padding
  // between rows.
  gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl->glTexImage2D(GL_TEXTURE_2D, 0, 3, Width, Height, 0, kBgra, GL_UNSIGNED_BYTE, Pixels);
}

void TGLContext::DrawTexturedQuad(unsigned Name, const TRect& R, float Z) {
  const FixedFunctions& f = impl_->fixed;
  impl_->gl->glEnable(GL_TEXTURE_2D);
  impl_->gl->glBindTexture(GL_TEXTURE_2D, Name);
  f.Begin(kQuads);
  // The first uploaded row lies at texture coordinate t = 0. With rows uploaded top-down, pairing
  // t = 0 with R.Top shows the image upright without a flip.
  f.TexCoord2f(0, 0);
  f.Vertex3f(static_cast<float>(R.Left), static_cast<float>(R.Top), Z);
  f.TexCoord2f(1, 0);
  f.Vertex3f(static_cast<float>(R.Right), static_cast<float>(R.Top), Z);
  f.TexCoord2f(1, 1);
  f.Vertex3f(static_cast<float>(R.Right), static_cast<float>(R.Bottom), Z);
  f.TexCoord2f(0, 1);
  f.Vertex3f(static_cast<float>(R.Left), static_cast<float>(R.Bottom), Z);
  f.End();
}

void TGLContext::DrawLineLoop(const std::vector<TPoint>& Points, TColor Color, float Z) {
  const FixedFunctions& f = impl_->fixed;
  float r, g, b;
  RGBOf(Color, r, g, b);
  // With texturing left on, the replace mode would put the bound texture's colour in place of the
  // line's. Texturing and white are set again at the end for the quads that follow.
  impl_->gl->glDisable(GL_TEXTURE_2D);
  f.Color3f(r, g, b);
  f.Begin(kLineLoop);
  // Through the pixels' centres.
  for (const TPoint& p : Points) f.Vertex3f(static_cast<float>(p.X) + 0.5f, static_cast<float>(p.Y) + 0.5f, Z);
  f.End();
  f.Color3f(1, 1, 1);
  impl_->gl->glEnable(GL_TEXTURE_2D);
}

void TGLContext::Flush() { impl_->gl->glFlush(); }

void TGLContext::ReadPixels(TBitmap& Into) {
  // Without a target, Into keeps its former content.
  if (!impl_ || impl_->frameBuffer == 0) return;
  QImage image(impl_->width, impl_->height, QImage::Format_RGBA8888);
  impl_->gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
  impl_->gl->glReadPixels(0, 0, impl_->width, impl_->height, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
  // GL's rows run bottom-up.
  Into.SetImage(image.mirrored(false, true).convertToFormat(QImage::Format_RGB32));
}

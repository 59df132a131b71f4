// ALSA playback for the video player (see audiooutput.h).
#include "platform/media/audiooutput.h"

#include <alsa/asoundlib.h>

#include <cerrno>

#include "platform/media/alsa_quiet.h"

// State of the one open device; a null pcm means closed, and rate and channels then hold whatever
// the last successful Open stored.
struct AudioOutput::Impl {
  snd_pcm_t* pcm = nullptr;
  int rate = 0;
  int channels = 0;
};

AudioOutput::AudioOutput() : impl_(std::make_unique<Impl>()) {}

AudioOutput::~AudioOutput() { Close(); }

// Closes any earlier device first, so a failed Open leaves the output closed. The new handle stays
// in a local until the device has taken the format.
bool AudioOutput::Open(const std::string& device, int rate, int channels, std::string& error) {
  Close();
  QuietAlsaErrors();
  if (rate <= 0 || channels <= 0) {
    error = "invalid audio format";
    return false;
  }
  snd_pcm_t* pcm = nullptr;
  // Non-blocking open: a device held by another program must not stall the caller.
  int r = snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  if (r < 0) {
    error = "audio device \"" + device + "\": " + snd_strerror(r);
    return false;
  }
  r = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED,
                         static_cast<unsigned>(channels), static_cast<unsigned>(rate),
                         1 /* resample in software where the device needs it */,
                         200000 /* 200 ms buffer */);
  if (r < 0) {
    error = "audio device \"" + device + "\": " + snd_strerror(r);
    snd_pcm_close(pcm);
    return false;
  }
  impl_->pcm = pcm;
  impl_->rate = rate;
  impl_->channels = channels;
  return true;
}

void AudioOutput::Close() {
  if (impl_->pcm) {
    // Discards the queued samples, so closing does not wait for them to play out.
    snd_pcm_drop(impl_->pcm);
    snd_pcm_close(impl_->pcm);
    impl_->pcm = nullptr;
  }
}

bool AudioOutput::IsOpen() const { return impl_->pcm != nullptr; }

// May take fewer frames than offered; the caller must offer the rest again. Of the failure codes,
// only -1 means that the output is closed.
long AudioOutput::Write(const int16_t* samples, long frames) {
  if (!impl_->pcm) return -1;
  if (frames <= 0) return 0;
  snd_pcm_sframes_t r = snd_pcm_writei(impl_->pcm, samples, static_cast<snd_pcm_uframes_t>(frames));
  if (r >= 0) return static_cast<long>(r);
  if (r == -EAGAIN) return 0;
  // Underrun or suspend: recover and let the caller try again.
  if (snd_pcm_recover(impl_->pcm, static_cast<int>(r), 1) == 0) return 0;
  Close();
  return -1;
}

void AudioOutput::WaitWritable(int ms) {
  if (impl_->pcm) snd_pcm_wait(impl_->pcm, ms);
}

double AudioOutput::Delay() {
  if (!impl_->pcm || impl_->rate <= 0) return 0.0;
  snd_pcm_sframes_t d = 0;
  if (snd_pcm_delay(impl_->pcm, &d) < 0 || d < 0) return 0.0;
  // Frames divided by the rate: 4410 queued frames at 44100 per second are 0.1 seconds.
  return static_cast<double>(d) / impl_->rate;
}

// Sound shorter than the buffer might never fill it far enough to start by itself. A device
// already running is left alone.
void AudioOutput::StartIfIdle() {
  if (impl_->pcm && snd_pcm_state(impl_->pcm) == SND_PCM_STATE_PREPARED) snd_pcm_start(impl_->pcm);
}

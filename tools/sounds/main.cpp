// Writes the app's notification sounds as 16-bit mono WAV files into a folder (default
// sounds/): short, each with its own shape, faded in and out so no click is heard.
//   vorn-sounds [DIR]
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int RATE = 22050;
constexpr double PI = 3.14159265358979323846;
constexpr double PEAK = 0.6;  // of full scale: pleasant, not loud

using Samples = std::vector<double>;

// A tone whose frequency follows freq(t) (so sweeps keep their phase), shaped by env(t).
Samples tone(double seconds, const std::function<double(double)>& freq,
             const std::function<double(double)>& env, double harmonics = 0.0) {
  Samples out(size_t(seconds * RATE));
  double phase = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / RATE;
    phase += 2.0 * PI * freq(t) / RATE;
    out[i] = env(t) * (std::sin(phase) + harmonics * std::sin(2.0 * phase) / 2.0);
  }
  return out;
}

// Quick attack, exponential decay.
std::function<double(double)> pluck(double attack, double decay) {
  return
      [=](double t) { return (t < attack ? t / attack : 1.0) * std::exp(-(t - attack) / decay); };
}

void mix(Samples& into, const Samples& add, double at_sec, double gain = 1.0) {
  const size_t start = size_t(at_sec * RATE);
  if (into.size() < start + add.size()) into.resize(start + add.size(), 0.0);
  for (size_t i = 0; i < add.size(); ++i) into[start + i] += gain * add[i];
}

// Scales to PEAK and fades the last 10 ms, so every file ends in silence.
void finish(Samples& s) {
  double top = 0.0;
  for (double v : s) top = std::max(top, std::abs(v));
  const size_t fade = RATE / 100;
  for (size_t i = 0; i < s.size(); ++i) {
    double k = top > 0.0 ? PEAK / top : 0.0;
    if (i + fade > s.size()) k *= double(s.size() - i) / fade;
    s[i] *= k;
  }
}

// A whisper: two soft bell notes, the second a fifth higher.
Samples ui_button() {
  Samples s;
  mix(s,
      tone(
          0.22, [](double) { return 880.0; }, pluck(0.004, 0.07), 0.3),
      0.0);
  mix(s,
      tone(
          0.30, [](double) { return 1318.5; }, pluck(0.004, 0.09), 0.3),
      0.08);
  return s;
}

// The poring attacks: a rubbery "boing" falling in pitch with a wobble.
Samples poring_attack() {
  return tone(
      0.34, [](double t) { return 520.0 * std::exp(-t * 3.5) + 30.0 * std::sin(2 * PI * 18 * t); },
      pluck(0.01, 0.12), 0.6);
}

// The poring hops: a short upward squeak.
Samples poring_move() {
  return tone(
      0.16, [](double t) { return 320.0 + 2600.0 * t; }, pluck(0.01, 0.05), 0.2);
}

// An item is put on: a metallic clink of inharmonic partials.
Samples se_equip_item_01() {
  Samples s;
  const double partials[] = {1870.0, 2960.0, 4410.0};
  const double gains[] = {1.0, 0.6, 0.35};
  for (int i = 0; i < 3; ++i) {
    const double f = partials[i];
    mix(s,
        tone(
            0.26, [f](double) { return f; }, pluck(0.002, 0.05 - 0.01 * i)),
        0.0, gains[i]);
  }
  mix(s,
      tone(
          0.2, [](double) { return 2480.0; }, pluck(0.002, 0.04)),
      0.06, 0.4);
  return s;
}

// A new level: a rising major arpeggio.
Samples levelup() {
  Samples s;
  const double notes[] = {523.25, 659.25, 783.99, 1046.5};
  for (int i = 0; i < 4; ++i) {
    const double f = notes[i];
    mix(s,
        tone(
            i == 3 ? 0.45 : 0.25, [f](double) { return f; }, pluck(0.005, i == 3 ? 0.16 : 0.08),
            0.4),
        0.09 * i);
  }
  return s;
}

void put16(std::FILE* f, uint16_t v) {
  std::fputc(v & 0xff, f);
  std::fputc(v >> 8, f);
}
void put32(std::FILE* f, uint32_t v) {
  put16(f, uint16_t(v & 0xffff));
  put16(f, uint16_t(v >> 16));
}

bool write_wav(const std::string& path, Samples samples) {
  finish(samples);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const uint32_t data_bytes = uint32_t(samples.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  put32(f, 36 + data_bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  put32(f, 16);
  put16(f, 1);  // PCM
  put16(f, 1);  // mono
  put32(f, RATE);
  put32(f, RATE * 2);
  put16(f, 2);
  put16(f, 16);
  std::fwrite("data", 1, 4, f);
  put32(f, data_bytes);
  for (double v : samples) put16(f, uint16_t(int16_t(std::lround(v * 32767.0))));
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : "sounds";
  const std::pair<const char*, Samples (*)()> sounds[] = {
      {"ui_button", ui_button},     {"poring_attack", poring_attack},
      {"poring_move", poring_move}, {"se_equip_item_01", se_equip_item_01},
      {"levelup", levelup},
  };
  int status = 0;
  for (const auto& [name, make] : sounds) {
    const std::string path = dir + "/" + name + ".wav";
    if (!write_wav(path, make())) {
      std::fprintf(stderr, "vorn-sounds: cannot write %s\n", path.c_str());
      status = 1;
    } else {
      std::printf("%s\n", path.c_str());
    }
  }
  return status;
}

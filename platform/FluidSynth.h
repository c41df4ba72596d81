#pragma once
// The synthesizer library, loaded when the first MIDI song is to play rather
// than at every start: it and the dozen libraries it pulls in would be mapped
// and relocated before the window, and most starts play no song that soon.
#include <fluidsynth.h>

namespace morvask {

class FluidSynth {
 public:
  // Raises std::runtime_error when the library or one of its functions is
  // missing.
  FluidSynth();
  ~FluidSynth();
  FluidSynth(const FluidSynth&) = delete;
  FluidSynth& operator=(const FluidSynth&) = delete;

  // The library's functions under their own names.
  decltype(&::fluid_set_log_function) fluid_set_log_function = nullptr;
  decltype(&::new_fluid_settings) new_fluid_settings = nullptr;
  decltype(&::delete_fluid_settings) delete_fluid_settings = nullptr;
  decltype(&::fluid_settings_setnum) fluid_settings_setnum = nullptr;
  decltype(&::fluid_settings_setint) fluid_settings_setint = nullptr;
  decltype(&::new_fluid_synth) new_fluid_synth = nullptr;
  decltype(&::delete_fluid_synth) delete_fluid_synth = nullptr;
  decltype(&::fluid_synth_sfload) fluid_synth_sfload = nullptr;
  decltype(&::fluid_synth_sfunload) fluid_synth_sfunload = nullptr;
  decltype(&::new_fluid_defsfloader) new_fluid_defsfloader = nullptr;
  decltype(&::fluid_sfloader_set_callbacks) fluid_sfloader_set_callbacks = nullptr;
  decltype(&::fluid_synth_add_sfloader) fluid_synth_add_sfloader = nullptr;
  decltype(&::fluid_synth_get_sfont_by_id) fluid_synth_get_sfont_by_id = nullptr;
  decltype(&::fluid_synth_add_sfont) fluid_synth_add_sfont = nullptr;
  decltype(&::fluid_synth_remove_sfont) fluid_synth_remove_sfont = nullptr;
  decltype(&::fluid_synth_noteon) fluid_synth_noteon = nullptr;
  decltype(&::fluid_synth_noteoff) fluid_synth_noteoff = nullptr;
  decltype(&::fluid_synth_key_pressure) fluid_synth_key_pressure = nullptr;
  decltype(&::fluid_synth_cc) fluid_synth_cc = nullptr;
  decltype(&::fluid_synth_program_change) fluid_synth_program_change = nullptr;
  decltype(&::fluid_synth_program_select) fluid_synth_program_select = nullptr;
  decltype(&::fluid_synth_unset_program) fluid_synth_unset_program = nullptr;
  decltype(&::fluid_synth_channel_pressure) fluid_synth_channel_pressure = nullptr;
  decltype(&::fluid_synth_pitch_bend) fluid_synth_pitch_bend = nullptr;
  decltype(&::fluid_synth_sysex) fluid_synth_sysex = nullptr;
  decltype(&::fluid_synth_system_reset) fluid_synth_system_reset = nullptr;
  decltype(&::fluid_synth_write_float) fluid_synth_write_float = nullptr;
  decltype(&::fluid_synth_get_polyphony) fluid_synth_get_polyphony = nullptr;
  decltype(&::fluid_synth_set_polyphony) fluid_synth_set_polyphony = nullptr;
  decltype(&::fluid_synth_get_active_voice_count) fluid_synth_get_active_voice_count = nullptr;

 private:
  template <typename Function>
  void Bind(Function& function, const char* name);

  void* library_ = nullptr;
};

}  // namespace morvask

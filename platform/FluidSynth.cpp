/*
 * Loads the synthesizer library at run time and fills a table of typed function pointers from it,
 * all inside the constructor. The first symbol that is missing ends construction with an
 * exception, so an object that exists has every pointer set and its callers need no null checks.
 */
#include "platform/FluidSynth.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace morvask {

FluidSynth::FluidSynth()
    // Never unmapped: its helpers keep threads and handlers of their own.
    : library_(::dlopen(MORVASK_FLUIDSYNTH_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
  // RTLD_NOW resolves the library's undefined functions during the load, so a broken dependency
  // shows up here and not at a later call.
  if (!library_) throw std::runtime_error(std::string("no synthesizer library: ") + ::dlerror());
  // Each string must match its member: dlsym knows nothing of types, so a mismatched pair would
  // call one function through another's signature.
  Bind(fluid_set_log_function, "fluid_set_log_function");
  Bind(new_fluid_settings, "new_fluid_settings");
  Bind(delete_fluid_settings, "delete_fluid_settings");
  Bind(fluid_settings_setnum, "fluid_settings_setnum");
  Bind(fluid_settings_setint, "fluid_settings_setint");
  Bind(new_fluid_synth, "new_fluid_synth");
  Bind(delete_fluid_synth, "delete_fluid_synth");
  Bind(fluid_synth_sfload, "fluid_synth_sfload");
  Bind(fluid_synth_sfunload, "fluid_synth_sfunload");
  Bind(new_fluid_defsfloader, "new_fluid_defsfloader");
  Bind(fluid_sfloader_set_callbacks, "fluid_sfloader_set_callbacks");
  Bind(fluid_synth_add_sfloader, "fluid_synth_add_sfloader");
  Bind(fluid_synth_get_sfont_by_id, "fluid_synth_get_sfont_by_id");
  Bind(fluid_synth_add_sfont, "fluid_synth_add_sfont");
  Bind(fluid_synth_remove_sfont, "fluid_synth_remove_sfont");
  Bind(fluid_synth_noteon, "fluid_synth_noteon");
  Bind(fluid_synth_noteoff, "fluid_synth_noteoff");
  Bind(fluid_synth_key_pressure, "fluid_synth_key_pressure");
  Bind(fluid_synth_cc, "fluid_synth_cc");
  Bind(fluid_synth_program_change, "fluid_synth_program_change");
  Bind(fluid_synth_program_select, "fluid_synth_program_select");
  Bind(fluid_synth_unset_program, "fluid_synth_unset_program");
  Bind(fluid_synth_channel_pressure, "fluid_synth_channel_pressure");
  Bind(fluid_synth_pitch_bend, "fluid_synth_pitch_bend");
  Bind(fluid_synth_sysex, "fluid_synth_sysex");
  Bind(fluid_synth_system_reset, "fluid_synth_system_reset");
  Bind(fluid_synth_write_float, "fluid_synth_write_float");
  Bind(fluid_synth_get_polyphony, "fluid_synth_get_polyphony");
  Bind(fluid_synth_set_polyphony, "fluid_synth_set_polyphony");
  Bind(fluid_synth_get_active_voice_count, "fluid_synth_get_active_voice_count");
}

// Runs only after a complete construction, so the handle is not null; RTLD_NODELETE keeps the code
// mapped even after this close.
FluidSynth::~FluidSynth() {
  ::dlclose(library_);
}

template <typename Function>
void FluidSynth::Bind(Function& function, const char* name) {
  // Function is deduced from the member, which gives dlsym's untyped address the signature
  // declared in the header.
  function = reinterpret_cast<Function>(::dlsym(library_, name));
  if (!function) {
    ::dlclose(library_);  // the destructor does not run for a constructor that throws
    library_ = nullptr;
    // Names the first gap only: without new_fluid_synth, say, the settings functions are already
    // bound and nothing after it is looked up.
    throw std::runtime_error(std::string("the synthesizer library lacks ") + name);
  }
}

}  // namespace morvask

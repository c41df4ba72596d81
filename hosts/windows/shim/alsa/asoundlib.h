#pragma once
// Windows has no ALSA, and so none of its messages to hush.
inline void snd_lib_error_set_handler(void (*)(const char*, int, const char*, int, const char*,
                                               ...)) {}

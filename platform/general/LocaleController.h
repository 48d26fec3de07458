#pragma once

// Sets up the C library's locale and message catalogue for the user texts:
// called once, before the toolkit's application object exists.
class LocaleController {
public:
    static constexpr const char* Domain = "tarvex-qtgui";

    // The locale from the environment, and the "tarvex-qtgui" catalogue from
    // $TVC_LOCALEDIR (when set) or the installed catalogue folder, as UTF-8.
    static void InitLocale();
};

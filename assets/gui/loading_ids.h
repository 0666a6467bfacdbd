// Application IDs of the loading screen's texts, set by the game while a mountain
// loads.
#define LOADING_STEP 500      // the step under way ("topography", "models", ...)
#define LOADING_CAPTION 501   // "loading..."

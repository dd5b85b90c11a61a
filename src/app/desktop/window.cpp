/*
 * Runs the game's desktop window: SDL events go in, and a frame of 3D scene, game interface and
 * overlays comes out. open() builds an Impl step by step, and its destructor takes back what was
 * built, after a failed start as after a normal close. pollEvents() feeds keys, mouse, typing and
 * pads to the engine, present() or screenshot() draws through Impl::frame(), and pace() waits out
 * the rest of the frame time. The interface is built before the scene because it decides the tint
 * the scene is presented through.
 */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include "platform/components/audio.h"
#include "platform/controls/gamepad.h"
#include "platform/controls/keyboard.h"
#include "platform/services/android_bridge.h"
#include "platform/services/application.h"

#include "app/desktop/audio_out.h"
#include "app/desktop/desktop.h"
#include "app/desktop/gamepad_sdl.h"
#include "app/desktop/gl.h"
#include "app/desktop/key_map.h"
#include "app/desktop/links.h"
#include "app/desktop/overlays.h"
#include "app/desktop/png.h"
#include "app/desktop/scene_renderer.h"
#include "app/desktop/scene_target.h"
#include "app/desktop/ui_layer.h"
#include "app/game/game_keys.h"

namespace app::desktop {

namespace {

// One window per process: open() sets this once the video system runs and ~Impl clears it, also
// when a later step of open() fails.
bool windowOpen = false;

using Clock = std::chrono::steady_clock;

// Moves the mark to now as it reads it, so back-to-back calls split a frame into phases with no
// gap or overlap between them.
double secondsSince(Clock::time_point& mark) {
    const Clock::time_point now = Clock::now();
    const double s = std::chrono::duration<double>(now - mark).count();
    mark = now;
    return s;
}

// The draws the user interface pass issues for `data`: one per command with triangles in
// a clip rectangle that is not empty (the others draw nothing and are skipped).
void countUiDraws(const ImDrawData* data, FrameStats& stats) {
    if (!data)
        return;
    for (int i = 0; i < data->CmdListsCount; ++i)
        for (const ImDrawCmd& cmd : data->CmdLists[i]->CmdBuffer) {
            if (cmd.UserCallback || cmd.ElemCount == 0 || cmd.ClipRect.z <= cmd.ClipRect.x || cmd.ClipRect.w <= cmd.ClipRect.y)
                continue;
            ++stats.uiDraws;
            stats.uiTriangles += cmd.ElemCount / 3;
        }
}

const char* fontPaths[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                           "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"};

// The text sizes the fonts are rasterised at, in points of the 1280 x 720 reference
// canvas; the window multiplies them by its scale. The front end's own text uses 18.
constexpr float kFontSizes[] = {11, 14, 18, 22, 26, 32, 40, 48};
// Must equal an entry of kFontSizes exactly: fitFonts() finds the default font by comparing the
// two, and without a match FontDefault would be null.
constexpr float kFrontEndFontSize = 18;
// The scale the fonts follow: the canvases' (the window against 1280 x 720), in steps of
// an eighth so that dragging the window's edge rebuilds them now and then, not each frame,
// and capped where the atlas would grow too large.
float fontScaleFor(int w, int h) {
    // The tighter side decides: 1600 x 1000 gives min(1.25, 1.39) = 1.25, while 1700 x 1000 gives
    // 1.328, which times 8 is 10.6, rounded to 11, so 1.375.
    const float s = std::min(static_cast<float>(w) / 1280.0f, static_cast<float>(h) / 720.0f);
    return std::clamp(std::round(s * 8.0f) / 8.0f, 0.5f, 3.0f);
}

}  // namespace

// What the window owns. The engine is held by reference and must outlive it, and keys is declared
// before padControls because padControls is built from it. Callbacks keep a raw pointer to this
// object, so it has to stay at one address, behind a unique_ptr.
struct Window::Impl {
    engine::Engine& engine;
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    bool imgui = false;
    std::unique_ptr<SceneRenderer> scene = std::make_unique<SceneRenderer>();
    UiLayer ui;
    Overlays overlays;
    AudioOut audio;
    engine::KeyboardControls keys;
    SdlGamepads pads;
    engine::PadControls padControls{keys};
    bool closed = false;
    bool finishEachPass = false;
    float sceneScale = 1;                                                        // the 3D view's share of the window's size
    std::unique_ptr<SceneTarget> sceneTarget = std::make_unique<SceneTarget>();  // where, when less than 1
    FrameStats stats;
    // Neither 0 nor 1, so the first frame sets the interval whatever the engine asks for.
    int swapInterval = -99;
    // Keys that went down in the current poll, and those among them that also came up and whose
    // release waits for the next poll.
    std::set<engine::Key> pressedThisPoll, releaseNextPoll;
    Clock::time_point lastFrame = Clock::now();
    std::string fontFile;  // empty: ImGui's own font
    float fontScale = 0;   // the scale the fonts were last rasterised at
    ImGuiStyle baseStyle;

    explicit Impl(engine::Engine& e) : engine(e), keys(e, gameKeyBindings()) {
        keys.onFrontEndAction = [this](engine::KeyAction a) {
            if (a == engine::KeyAction::Horn)
                audio.playOnce("horn", engine::AudioListener::volume, 1, 0.6);
            else if (a == engine::KeyAction::Help)
                overlays.toggleHelp();
        };
    }
    ~Impl() {
        // The two callbacks point into this object, so they are removed before the parts they use
        // are torn down.
        if (auto* app = engine.system<engine::Application>())
            app->onOpenLink = nullptr;
        if (auto* bridge = engine.system<engine::AndroidBridge>())
            bridge->onShare = nullptr;
        if (imgui) {
            ImGui_ImplOpenGL3_Shutdown();
            ImGui_ImplSDL2_Shutdown();
            ImGui::DestroyContext();
        }
        // The renderer's GL objects go while the context is still there.
        scene.reset();
        sceneTarget.reset();
        if (gl)
            SDL_GL_DeleteContext(gl);
        if (window)
            SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        windowOpen = false;
    }

    void size(int& w, int& h) const { SDL_GetWindowSize(window, &w, &h); }

    // Rasterises the fonts for the window's size when it changed enough.
    void fitFonts(int w, int h);

    void frame(const std::filesystem::path* shot, bool* shotOk);
    void padEvent(const SDL_Event& ev);
    void readPads();
};

// fontScale starts at 0, which fontScaleFor() cannot return, so the first call builds the fonts;
// later ones return at once until the stepped scale changes. It must run between ImGui frames,
// since it replaces the atlas that text is laid out with.
void Window::Impl::fitFonts(int w, int h) {
    const float s = fontScaleFor(w, h);
    if (s == fontScale)
        return;
    fontScale = s;
    ImGuiIO& io = ImGui::GetIO();
    // Clearing the atlas destroys the ImFont objects that UiLayer still points to, so the new list
    // has to reach setFonts() before the interface is drawn again.
    io.Fonts->Clear();
    std::vector<ImFont*> fonts;
    ImFont* frontEnd = nullptr;
    for (float points : kFontSizes) {
        ImFont* f = nullptr;
        if (!fontFile.empty())
            f = io.Fonts->AddFontFromFileTTF(fontFile.c_str(), std::round(points * s));
        // Covers both an empty fontFile and a file that would not load. Either way the size is in
        // whole pixels: 11 points at 1.25 is 13.75, so 14.
        if (!f) {
            ImFontConfig config;
            config.SizePixels = std::round(points * s);
            f = io.Fonts->AddFontDefault(&config);
        }
        fonts.push_back(f);
        if (points == kFrontEndFontSize)
            frontEnd = f;
    }
    io.FontDefault = frontEnd;
    ui.setFonts(std::move(fonts));
    // ScaleAllSizes() multiplies what is there, so it starts from the untouched style: going from
    // 1.25 to 1.5 on top of the old one would give 1.875.
    ImGui::GetStyle() = baseStyle;
    ImGui::GetStyle().ScaleAllSizes(s);
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
}

void Window::Impl::padEvent(const SDL_Event& ev) {
    pads.handle(ev);
    if (pads.count() == 0)
        padControls.release();
}

// The pads into play, once a frame. SDL leaves a pad's state as it was while the window
// has no focus (unless told to hear pads in the background): then nothing counts as held.
void Window::Impl::readPads() {
    const bool focused = (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
    if (focused || SDL_GetHintBoolean(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, SDL_FALSE))
        padControls.update(pads.read());
    else
        padControls.update({});
}

// Draws and shows one frame; with shot set, it also saves the picture and answers through shotOk,
// which must then not be null. The stats start over except for events, which pollEvents() measured
// before this call.
void Window::Impl::frame(const std::filesystem::path* shot, bool* shotOk) {
    const double events = stats.events;
    stats = {};
    stats.events = events;
    Clock::time_point mark = Clock::now();
    audio.update(engine);
    const int vsync = engine.time().vSyncCount > 0 ? 1 : 0;
    if (vsync != swapInterval) {
        SDL_GL_SetSwapInterval(vsync);
        swapInterval = vsync;
    }
    int w = 0, h = 0, dw = 0, dh = 0;
    size(w, h);
    // On a high-density display the two sizes differ: layout and mouse use window units (w, h),
    // while rendering and read-back use real pixels (dw, dh).
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    // After the renderer's first frame has made its objects, before ImGui's frame.
    fitFonts(w, h);
    ImGui::NewFrame();
    const int sw = std::max(1, static_cast<int>(std::lround(static_cast<float>(dw) * sceneScale)));
    const int sh = std::max(1, static_cast<int>(std::lround(static_cast<float>(dh) * sceneScale)));
    // Drawn through the offscreen target, the 3D view is presented through the dimmers the
    // interface folds into it.
    const bool throughTarget = sceneScale < 1 && sceneTarget->bind(sw, sh);
    SceneTint tint;
    ui.draw(engine, ImGui::GetBackgroundDrawList(), w, h, throughTarget ? &tint : nullptr);
    overlays.draw(engine, w, h, keys.paused());
    ImGui::Render();
    stats.uiBuild = secondsSince(mark);
    if (throughTarget) {
        scene->draw(engine, sw, sh);
        sceneTarget->present(dw, dh, tint);
        glViewport(0, 0, dw, dh);
    } else {
        scene->draw(engine, dw, dh);
    }
    stats.sceneScale = sceneScale < 1 ? sceneScale : 1;
    stats.scene = secondsSince(mark);
    // OpenGL queues its work, so without glFinish() the times may cover little more than handing
    // over the commands. With it, the wait is recorded on its own and also added to the phase: 2
    // ms of calls and 5 ms of waiting give sceneWait 5 and scene 7.
    if (finishEachPass) {
        glFinish();
        stats.sceneWait = secondsSince(mark);
        stats.scene += stats.sceneWait;
    }
    stats.sceneDraws = scene->stats().drawCalls;
    stats.sceneTriangles = scene->stats().triangles;
    stats.shadowDraws = scene->stats().shadowDraws;
    stats.shadowTriangles = scene->stats().shadowTriangles;
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    stats.ui = secondsSince(mark);
    if (finishEachPass) {
        glFinish();
        stats.uiWait = secondsSince(mark);
        stats.ui += stats.uiWait;
    }
    countUiDraws(ImGui::GetDrawData(), stats);
    if (shot) {
        // Read before the swap, after which the back buffer's contents are undefined. There are
        // four bytes to a pixel, and a pack alignment of 1 keeps the rows free of padding.
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(dw) * static_cast<std::size_t>(dh) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, dw, dh, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // OpenGL's rows run bottom up; images run top down.
        std::vector<std::uint8_t> flipped(pixels.size());
        const std::size_t row = static_cast<std::size_t>(dw) * 4;
        for (int y = 0; y < dh; ++y)
            std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(dh - 1 - y) * row),
                        static_cast<std::ptrdiff_t>(row),
                        flipped.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row));
        for (std::size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
        *shotOk = writePng(*shot, dw, dh, flipped);
        if (*shotOk)
            engine.log().debug("screenshot written to " + shot->string());
        else
            engine.log().error("cannot write the screenshot " + shot->string());
    }
    mark = Clock::now();  // the screenshot's read-back is no phase of the frame
    SDL_GL_SwapWindow(window);
    stats.swap = secondsSince(mark);
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Window::~Window() = default;

// Returns null and fills error, if given, when a step fails. Once the Impl exists, an early return
// destroys it and so undoes the steps done so far; a new step therefore needs its undoing in
// ~Impl, guarded if it may not have run.
std::unique_ptr<Window> Window::open(engine::Engine& engine, const WindowOptions& options, std::string* error) {
    auto fail = [&](std::string why) -> std::unique_ptr<Window> {
        if (error)
            *error = std::move(why);
        return nullptr;
    };
    if (windowOpen)
        return fail("a window is already open");
    std::string why;
    if (!available(&why))
        return fail(why);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return fail(std::string("cannot start the video system: ") + SDL_GetError());
    windowOpen = true;
    auto impl = std::make_unique<Impl>(engine);
    impl->finishEachPass = options.finishEachPass;
    // SDL uses these attributes when it creates the window and the context, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (options.hidden)
        flags |= SDL_WINDOW_HIDDEN;
    const int width = options.width > 0 ? options.width : 1280;
    const int height = options.height > 0 ? options.height : 720;
    impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!impl->window)
        return fail(std::string("cannot open a window: ") + SDL_GetError());
    impl->gl = SDL_GL_CreateContext(impl->window);
    if (!impl->gl)
        return fail(std::string("cannot get OpenGL 3.3: ") + SDL_GetError());
    SDL_GL_MakeCurrent(impl->window, impl->gl);
    // A software rasteriser shades every pixel on the CPU: it gets the shadows that cost only
    // where they fall, the light worked out per vertex and a 3D view of fewer pixels.
    const char* rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string_view renderer = rendererName ? rendererName : "";
    const bool software = isSoftwareRasteriser(renderer);
    if (!impl->scene->init(&why, software ? ShadowMode::Planar : ShadowMode::Map, software))
        return fail(why);
    impl->sceneScale = sceneScaleFor(renderer, options.sceneScale);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    impl->imgui = true;
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    impl->baseStyle = ImGui::GetStyle();
    for (const char* path : fontPaths) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) {
            impl->fontFile = path;
            break;
        }
    }
    ImGui_ImplSDL2_InitForOpenGL(impl->window, impl->gl);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    if (options.audio)
        impl->audio.open();
    if (!impl->pads.open(&why))
        engine.log().warning("no game pads: " + why);

    // impl is moved into the Window below, but the object it points to stays where it is, so the
    // callbacks can keep this pointer until ~Impl removes them.
    Impl* raw = impl.get();
    if (auto* app = engine.system<engine::Application>())
        app->onOpenLink = [raw](const std::string& url) {
            std::string err;
            if (openInBrowser(url, &err))
                raw->overlays.notice("Opening " + url + " in the browser");
            else
                raw->engine.log().warning("link not opened: " + err);
        };
    if (auto* bridge = engine.system<engine::AndroidBridge>())
        bridge->onShare = [raw](const engine::ShareRecord& share) {
            SDL_SetClipboardText(share.text().c_str());
            raw->overlays.notice("Copied to the clipboard: " + share.text());
        };
    SDL_StartTextInput();
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

// Takes the queued SDL events, then the pads, and returns false once the window was asked to
// close. It stays false from then on, since closed is never reset.
bool Window::pollEvents() {
    Impl& s = *impl_;
    Clock::time_point mark = Clock::now();
    engine::Input& input = s.engine.input();
    // Keys tapped between two frames were held for one frame; they come up now.
    for (engine::Key k : s.releaseNextPoll) input.release(k);
    s.releaseNextPoll.clear();
    s.pressedThisPoll.clear();
    int w = 0, h = 0;
    s.size(w, h);
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        ImGui_ImplSDL2_ProcessEvent(&ev);
        // Worked out anew for each event, after ImGui has seen it. It holds back presses and moves
        // but not releases, so a press that began on the interface can still end when the pointer
        // is over an ImGui window.
        const bool pointerFree = !s.overlays.adCoversScreen() && !ImGui::GetIO().WantCaptureMouse;
        switch (ev.type) {
            case SDL_QUIT:
                s.closed = true;
                break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    input.releaseAll();
                    s.ui.releaseAll(s.engine);
                } else if (ev.window.event == SDL_WINDOWEVENT_CLOSE) {
                    s.closed = true;
                }
                break;
            case SDL_KEYDOWN: {
                engine::Key k = keyFromScancode(ev.key.keysym.scancode);
                if (k == engine::Key::None)
                    break;
                if (ev.key.repeat) {
                    if (k == engine::Key::Backspace)
                        s.ui.backspace();
                    break;
                }
                input.noteDevice(engine::InputDevice::Keyboard);
                input.press(k);
                s.pressedThisPoll.insert(k);
                // Down, up, down within one poll: the up queued a release, and the second down
                // cancels it, or the key would come up at the next poll while still held.
                s.releaseNextPoll.erase(k);
                s.keys.keyDown(k);
                break;
            }
            case SDL_KEYUP: {
                engine::Key k = keyFromScancode(ev.key.keysym.scancode);
                if (k == engine::Key::None)
                    break;
                // A press and release in the same poll would cancel out before a frame could see
                // the key down, so the release waits one poll.
                if (s.pressedThisPoll.count(k))
                    s.releaseNextPoll.insert(k);
                else
                    input.release(k);
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
            case SDL_CONTROLLERDEVICEREMOVED:
                s.padEvent(ev);
                break;
            case SDL_TEXTINPUT:
                s.ui.typeText(ev.text.text);
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (ev.button.button == SDL_BUTTON_LEFT && pointerFree)
                    s.ui.mouseDown(s.engine, static_cast<float>(ev.button.x), static_cast<float>(ev.button.y), w, h);
                break;
            case SDL_MOUSEMOTION:
                if (pointerFree)
                    s.ui.mouseMove(s.engine, static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y), w, h);
                break;
            case SDL_MOUSEBUTTONUP:
                // An ad takes the click on release, and the interface does not hear of it; the
                // releaseAll() after the loop ends a press that was under way.
                if (ev.button.button == SDL_BUTTON_LEFT && s.overlays.adCoversScreen())
                    s.overlays.clickAd(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
                else if (ev.button.button == SDL_BUTTON_LEFT)
                    s.ui.mouseUp(s.engine, static_cast<float>(ev.button.x), static_cast<float>(ev.button.y), w, h);
                break;
            default:
                break;
        }
    }
    if (s.overlays.adCoversScreen())
        s.ui.releaseAll(s.engine);
    s.readPads();
    s.keys.drive();
    s.stats.events = secondsSince(mark);
    return !s.closed;
}

void Window::present() {
    impl_->frame(nullptr, nullptr);
}

// This is a full frame, swap included, so it is also shown in the window. The answer stays false
// unless writePng() reports success.
bool Window::screenshot(const std::filesystem::path& file) {
    bool ok = false;
    impl_->frame(&file, &ok);
    return ok;
}

// Sleeps until one frame time after the last frame; a target of 0 or less does not wait. At 60
// that is 16.7 ms, so a frame that took 10 ms sleeps 6.7. The planned time is stored, not the
// moment of waking, so late wake-ups do not add up. After an overrun the actual time is stored, so
// later frames do not rush to catch up.
void Window::pace() {
    Impl& s = *impl_;
    const int target = s.engine.time().targetFrameRate;
    auto now = Clock::now();
    if (target > 0) {
        auto next = s.lastFrame + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / target));
        if (next > now) {
            std::this_thread::sleep_until(next);
            now = next;
        }
    }
    s.lastFrame = now;
}

const FrameStats& Window::frameStats() const {
    return impl_->stats;
}

int Window::width() const {
    int w = 0, h = 0;
    impl_->size(w, h);
    return w;
}

int Window::height() const {
    int w = 0, h = 0;
    impl_->size(w, h);
    return h;
}

}  // namespace app::desktop

#include "platform/backend/sdl/picture_cache.h"
#include "platform/backend/sdl/picture_store.h"

#include <SDL.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>

namespace plat::sdl {
namespace {

constexpr int kMaxSide = 2048;    // largest texture side we make
constexpr int kMaxGroupDepth = 8;  // groups inside groups; deeper is a scene fault
// A stretched plain box: its width in texels, and the most rows a gradient gets. Linear
// filtering between rows reproduces a straight gradient; only the outermost half rows hold
// their colour, within half a step of 1/256 of the colour change.
constexpr int kStretchWidth = 4;
constexpr int kGradientRows = 256;
constexpr int kUploadPixels = 1 << 16;  // a band of a texture's rows copied in at once

// A box of one colour, or of a straight top-to-bottom gradient, whose every pixel is fully
// covered: it looks the same drawn small and stretched.
bool plainBox(const Picture& p) {
    const bool box = p.kind == PictureKind::Rect || (p.kind == PictureKind::Gradient && p.radius <= 0);
    return box && p.outline.width <= 0 && p.w > 0 && p.h > 0;
}

Raster emptyRaster() { return {}; }

}  // namespace

PictureCache::~PictureCache() { clear(); }

void PictureCache::init(SDL_Renderer* renderer, Fonts* fonts, WarnFn warn) {
    clear();
    fonts_ = fonts;
    painter_.useFonts(fonts);
    warn_ = std::move(warn);
    setRenderer(renderer);
}

void PictureCache::setRenderer(SDL_Renderer* renderer) {
    renderer_ = renderer;
    // OpenGL copies R, G, B, A bytes into a texture as they are; the other orders it converts.
    SDL_RendererInfo info;
    rgbaTextures_ = renderer && SDL_GetRendererInfo(renderer, &info) == 0 && info.name &&
                    std::string(info.name).rfind("opengl", 0) == 0;
}

int PictureCache::bucketFor(float texelsPerUnit) {
    const float t = std::clamp(texelsPerUnit, 4.0f, 4096.0f);
    return static_cast<int>(std::ceil(2.0f * std::log2(t) - 1e-4f));
}

float PictureCache::densityOf(int bucket) { return std::exp2(static_cast<float>(bucket) * 0.5f); }

const CachedPicture& PictureCache::get(const PicturePtr& picture, float texelsPerUnit) {
    if (!picture) return none_;
    const Key key{picture.get(), bucketFor(texelsPerUnit)};
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        if (!it->second.owner.expired()) return it->second.view;
        release(it->second);  // a dead picture's address came back with a new picture
        entries_.erase(it);
    }
    // Texts that change make new pictures all the time; sweep out the dead ones now and then.
    if (++missesSinceSweep_ >= 64) {
        missesSinceSweep_ = 0;
        purgeUnused();
    }
    return entries_.emplace(key, make(picture, key.bucket)).first->second.view;
}

bool PictureCache::has(const PicturePtr& picture, float texelsPerUnit) const {
    if (!picture) return false;
    const auto it = entries_.find(Key{picture.get(), bucketFor(texelsPerUnit)});
    return it != entries_.end() && !it->second.owner.expired();
}

namespace {

bool reachAt(const Picture& p, Rect& out, int depth) {
    auto box = [&out](float w, float h) {
        out = {-w * 0.5f, -h * 0.5f, w, h};
        return w > 0 && h > 0;
    };
    switch (p.kind) {
        case PictureKind::Rect:
        case PictureKind::RoundRect:
        case PictureKind::Ellipse:
        case PictureKind::Gradient:
        case PictureKind::Pixels: return box(p.w, p.h);
        case PictureKind::Polygon: {
            float hx = 0, hy = 0;
            for (const Vec2& q : p.points) {
                hx = std::max(hx, std::fabs(q.x));
                hy = std::max(hy, std::fabs(q.y));
            }
            return box(2 * hx, 2 * hy);
        }
        case PictureKind::Glyph:  // a sequence the font draws as several glyphs comes out wider
            return box(p.w > 0 ? p.w : 3 * p.h, p.h);
        case PictureKind::Text: {
            // No letter is wider than a line is tall; the outline goes around.
            int lines = 1, chars = 0, longest = 0;
            for (unsigned char c : p.text) {
                if (c == '\n') {
                    ++lines;
                    chars = 0;
                } else if ((c & 0xC0) != 0x80) {
                    longest = std::max(longest, ++chars);
                }
            }
            const float pad = 2 * std::max(0.0f, p.outline.width) + 0.5f * p.h;
            const float w = static_cast<float>(longest) * p.h + pad;
            return box(p.w > 0 ? std::min(p.w + pad, w) : w, static_cast<float>(lines) * p.h + pad);
        }
        case PictureKind::Group: {
            if (depth >= kMaxGroupDepth) return false;
            bool any = false;
            float minX = 0, minY = 0, maxX = 0, maxY = 0;
            for (const PicturePart& part : p.parts) {
                Rect r;
                if (!part.picture) continue;
                if (!reachAt(*part.picture, r, depth + 1)) return false;
                const float c = std::cos(part.rotation * kDeg2Rad), sn = std::sin(part.rotation * kDeg2Rad);
                for (int k = 0; k < 4; ++k) {
                    const float lx = ((k & 1) ? r.x + r.w : r.x) * part.scale.x;
                    const float ly = ((k & 2) ? r.y + r.h : r.y) * part.scale.y;
                    const float x = part.at.x + c * lx - sn * ly, y = part.at.y + sn * lx + c * ly;
                    if (!any) {
                        minX = maxX = x;
                        minY = maxY = y;
                        any = true;
                    }
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
            }
            out = {minX, minY, maxX - minX, maxY - minY};
            return any;
        }
    }
    return false;
}

}  // namespace

bool PictureCache::reach(const Picture& picture, Rect& out) { return reachAt(picture, out, 0); }

PictureCache::Entry PictureCache::make(const PicturePtr& picture, int bucket) {
    Entry e;
    e.owner = picture;
    auto bound = rawBindings_.find(picture.get());
    if (bound != rawBindings_.end() && !bound->second.owner.expired()) {
        auto raw = raw_.find(bound->second.id);
        if (raw != raw_.end()) {
            e.rawId = raw->first;
            e.view.texture = raw->second.texture;
            e.view.texW = raw->second.w;
            e.view.texH = raw->second.h;
            e.view.worldW = picture->w;
            e.view.worldH = picture->h;
            return e;
        }
    }
    ++rasterisations_;
    Raster r;
    const Key key{picture.get(), bucket};
    if (upload_ && upload_->key == key && upload_->picture == picture) {  // half copied in: the rest now
        Upload up = std::move(*upload_);
        upload_.reset();
        fill(up.texture, up.raster, up.row, up.raster.img.h);
        e.view = viewOf(*picture, up.raster, up.texture);
        return e;
    }
    if (mine_ && mine_->job.picture == picture && mine_->job.bucket == bucket && mine_->job.abgr == rgbaTextures_) {
        while (!mine_->drawing.step(painter_)) {  // half drawn ahead: the rest now
        }
        finishJob(mine_->job, mine_->drawing, painter_);
        aheadDone_.insert_or_assign(key, std::move(mine_->job));
        mine_.reset();
    }
    auto pre = ready_.find(key);
    auto ahead = aheadDone_.find(key);
    if (pre != ready_.end() && pre->second.owner.lock() == picture) {
        r = std::move(pre->second.raster);
    } else if (ahead != aheadDone_.end() && ahead->second.picture == picture && ahead->second.abgr == rgbaTextures_) {
        r = std::move(ahead->second.raster);
        passOn(ahead->second.warnings);
    } else {
        r = rasteriseForTexture(*picture, densityOf(bucket));
    }
    if (pre != ready_.end()) ready_.erase(pre);
    if (ahead != aheadDone_.end()) aheadDone_.erase(ahead);
    SDL_Texture* tex = newTexture(*picture, r);
    if (!tex) return e;
    fill(tex, r, 0, r.img.h);
    e.view = viewOf(*picture, r, tex);
    return e;
}

SDL_Texture* PictureCache::newTexture(const Picture& picture, Raster& r) {
    if (r.img.empty()) return nullptr;
    if (!r.straight && rgbaTextures_) toStraightAbgr(r.img);
    else if (!r.straight) toStraightArgb(r.img);
    r.straight = true;
    const Uint32 format = rgbaTextures_ ? SDL_PIXELFORMAT_ABGR8888 : SDL_PIXELFORMAT_ARGB8888;
    SDL_Texture* tex = renderer_ ? SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STATIC,
                                                     r.img.w, r.img.h)
                                 : nullptr;
    if (!tex) {
        warnOnce(picture, std::string("cannot make a texture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    if (r.uniformX) SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    return tex;
}

void PictureCache::fill(SDL_Texture* tex, const Raster& r, int from, int to) {
    if (to <= from) return;
    const SDL_Rect rows{0, from, r.img.w, to - from};
    SDL_UpdateTexture(tex, &rows, r.img.px.data() + static_cast<size_t>(from) * static_cast<size_t>(r.img.w), r.img.w * 4);
}

CachedPicture PictureCache::viewOf(const Picture& picture, const Raster& r, SDL_Texture* tex) {
    CachedPicture view{tex, r.img.w, r.img.h, r.worldW, r.worldH, r.center, r.uniformX};
    if (r.uniformX && plainBox(picture)) {
        view.top = picture.color;
        view.bottom = picture.kind == PictureKind::Gradient ? picture.color2 : picture.color;
        view.solid = view.top == view.bottom;
    }
    return view;
}

void PictureCache::release(Entry& e) {
    ++releases_;
    if (e.view.texture && e.rawId == 0) SDL_DestroyTexture(e.view.texture);
    e.view.texture = nullptr;
}

void PictureCache::purgeUnused() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.owner.expired()) {
            release(it->second);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = rawBindings_.begin(); it != rawBindings_.end();)
        it = it->second.owner.expired() ? rawBindings_.erase(it) : std::next(it);
}

void PictureCache::clear() {
    helpers_.reset();  // their fonts close with them
    ahead_.clear();
    aheadQueue_.clear();
    mine_.reset();
    aheadDone_.clear();
    if (upload_ && upload_->texture) SDL_DestroyTexture(upload_->texture);
    upload_.reset();
    ++releases_;
    for (auto& [key, e] : entries_) release(e);
    entries_.clear();
    ready_.clear();
    for (auto& [id, raw] : raw_)
        if (raw.texture) SDL_DestroyTexture(raw.texture);
    raw_.clear();
    rawBindings_.clear();
    glyphs_.clear();
}

int PictureCache::addRawTexture(int w, int h, const uint8_t* rgba) {
    if (!renderer_ || w <= 0 || h <= 0 || !rgba) return 0;
    SDL_Texture* tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!tex) return 0;
    SDL_UpdateTexture(tex, nullptr, rgba, w * 4);  // ABGR8888 packed = R, G, B, A bytes in memory
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    const int id = nextRawId_++;
    raw_[id] = {tex, w, h};
    return id;
}

bool PictureCache::attachRawTexture(const PicturePtr& picture, int id) {
    if (!picture || raw_.find(id) == raw_.end()) return false;
    rawBindings_[picture.get()] = {picture, id};
    for (auto it = entries_.begin(); it != entries_.end();) {  // drop what it showed before
        if (it->first.picture == picture.get()) {
            release(it->second);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    return true;
}

void PictureCache::removeRawTexture(int id) {
    auto raw = raw_.find(id);
    if (raw == raw_.end()) return;
    for (auto it = entries_.begin(); it != entries_.end();)
        it = it->second.rawId == id ? entries_.erase(it) : std::next(it);
    for (auto it = rawBindings_.begin(); it != rawBindings_.end();)
        it = it->second.id == id ? rawBindings_.erase(it) : std::next(it);
    SDL_DestroyTexture(raw->second.texture);
    ++releases_;
    raw_.erase(raw);
}

void PictureCache::warnOnce(const Picture& p, const std::string& what) {
    const std::string line = "picture \"" + p.name + "\": " + what;
    if (warn_) warn_(line);
    else SDL_Log("%s", line.c_str());
}

void PictureCache::passOn(std::vector<std::string>& warnings) {
    for (const std::string& line : warnings) {
        if (warn_) warn_(line);
        else SDL_Log("%s", line.c_str());
    }
    warnings.clear();
}

void PictureCache::drawJob(Job& job, Painter& painter) {
    Drawing drawing = drawingOf(job);
    while (!drawing.step(painter)) {
    }
    finishJob(job, drawing, painter);
}

Drawing PictureCache::drawingOf(const Job& job) {
    return Drawing(*job.picture, densityOf(job.bucket), job.abgr ? Drawing::Bytes::StraightAbgr : Drawing::Bytes::StraightArgb);
}

void PictureCache::finishJob(Job& job, Drawing& drawing, Painter& painter) {
    job.raster = drawing.take();
    job.warnings.swap(painter.warnings);
    painter.warnings.clear();
}

void PictureCache::prerender(const std::vector<std::pair<PicturePtr, float>>& wanted, const PictureStore* store) {
    if (store) {
        prerenderKept(wanted, *store);
        return;
    }
    collectAhead();
    std::vector<Job> jobs = jobsFor(wanted, [this](const Key& key, const PicturePtr& picture) {
        if (ready_.count(key)) return true;
        const auto a = aheadDone_.find(key);
        return a != aheadDone_.end() && a->second.picture == picture;
    });
    if (jobs.empty()) return;
    Helpers* helpers = jobs.size() > 1 ? startHelpers() : nullptr;
    if (helpers) {
        biggestFirst(jobs);  // so that no thread is left with a big one at the end
        helpers->runAll(jobs, painter_);
    } else {
        for (Job& job : jobs) drawJob(job, painter_);
    }
    for (Job& job : jobs) {
        passOn(job.warnings);
        const Key key{job.picture.get(), job.bucket};
        ready_.emplace(key, Prerendered{job.picture, std::move(job.raster)});
    }
}

// The window's first frame: each picture read from the store when an earlier launch kept it,
// else drawn now and kept for the next one.
void PictureCache::prerenderKept(const std::vector<std::pair<PicturePtr, float>>& wanted, const PictureStore& store) {
    for (const auto& [picture, texelsPerUnit] : wanted) {
        if (!picture || rawBindings_.count(picture.get())) continue;
        const Key key{picture.get(), bucketFor(texelsPerUnit)};
        if (entries_.count(key) || ready_.count(key)) continue;
        const float density = densityOf(key.bucket);
        Raster r;
        // Kept by an earlier launch, or drawn now and kept for the next one.
        if (!fonts_ || !store.find(*picture, density, *fonts_, r)) {
            r = rasteriseForTexture(*picture, density);
            if (fonts_) store.keep(*picture, density, *fonts_, r);
        }
        ready_.emplace(key, Prerendered{picture, std::move(r)});
    }
}

// One job for each picture of the list that has no texture yet, nor pixels `drawn` says it has.
std::vector<PictureCache::Job> PictureCache::jobsFor(const std::vector<std::pair<PicturePtr, float>>& list,
                                                     const std::function<bool(const Key&, const PicturePtr&)>& drawn) const {
    std::vector<Job> jobs;
    for (const auto& [picture, texelsPerUnit] : list) {
        if (!picture || rawBindings_.count(picture.get())) continue;
        const Key key{picture.get(), bucketFor(texelsPerUnit)};
        if (entries_.count(key) || drawn(key, picture)) continue;
        if (std::any_of(jobs.begin(), jobs.end(),
                        [p = picture.get(), &key](const Job& j) { return j.picture.get() == p && j.bucket == key.bucket; }))
            continue;
        Job job;
        job.picture = picture;
        job.bucket = key.bucket;
        job.abgr = rgbaTextures_;
        jobs.push_back(std::move(job));
    }
    return jobs;
}

float PictureCache::pixelsOf(const Job& job) {
    Rect r;
    const float d = densityOf(job.bucket);
    return reach(*job.picture, r) ? r.w * r.h * d * d : 0.0f;
}

void PictureCache::biggestFirst(std::vector<Job>& jobs) {
    std::vector<std::pair<float, size_t>> order;
    for (size_t i = 0; i < jobs.size(); ++i) order.emplace_back(-pixelsOf(jobs[i]), i);
    std::sort(order.begin(), order.end());
    std::vector<Job> sorted;
    for (auto& [size, i] : order) sorted.push_back(std::move(jobs[i]));
    jobs.swap(sorted);
}

void PictureCache::setHelpers(int count) {
    count = std::max(0, count);
    if (count == helperCount_) return;
    helpers_.reset();
    helperCount_ = count;
}

PictureCache::Helpers* PictureCache::startHelpers() {
    if (!helpers_ && helperCount_ > 0 && fonts_)
        helpers_ = std::make_unique<Helpers>(helperCount_, fonts_->emojiPath(), fonts_->textPath(), &glyphs_);
    return helpers_.get();
}

// What the helpers drew ahead, kept for get() until takeAhead() makes textures of it; whether
// they have more to come.
bool PictureCache::collectAhead() {
    if (!helpers_) return false;
    std::vector<Job> done;
    const bool coming = helpers_->takeDone(done);
    callsWithoutHelp_ = done.empty() ? callsWithoutHelp_ + 1 : 0;
    for (Job& job : done) {
        const Key key{job.picture.get(), job.bucket};
        if (!entries_.count(key)) aheadDone_.insert_or_assign(key, std::move(job));
    }
    return coming;
}

namespace {

// Whether drawing the picture asks the fonts for something: words, or an emoji not yet kept.
// That is one call of a few milliseconds that cannot be cut into pieces.
bool asksFonts(const Picture& p, const GlyphStore& glyphs, int depth = 0) {
    if (p.kind == PictureKind::Text) return true;
    if (p.kind == PictureKind::Glyph) return !glyphs.find(p.text);
    if (p.kind != PictureKind::Group || depth >= kMaxGroupDepth) return false;
    return std::any_of(p.parts.begin(), p.parts.end(), [&](const PicturePart& part) {
        return part.picture && asksFonts(*part.picture, glyphs, depth + 1);
    });
}

}  // namespace

// The next picture of the list for this thread to draw; false when there is none. With
// helpers, what asks the fonts is left to the idle-time one, its one long call would not keep
// to the budget; unless that one has handed nothing back for half a second (it gets no time).
bool PictureCache::startMine() {
    constexpr int kPatience = 30;  // calls, about a frame each
    const bool starved = callsWithoutHelp_ > kPatience;
    const auto mine = [this, starved](const Job& job) { return starved || !asksFonts(*job.picture, glyphs_); };
    for (Job job; helpers_ ? helpers_->takeSmallest(job, mine) : !aheadQueue_.empty();) {
        if (!helpers_) {
            job = std::move(aheadQueue_.front());
            aheadQueue_.pop_front();
        }
        if (entries_.count(Key{job.picture.get(), job.bucket})) continue;  // shown meanwhile
        Drawing drawing = drawingOf(job);
        mine_.emplace(Mine{std::move(job), std::move(drawing)});
        return true;
    }
    return false;
}

// The next picture drawn ahead that someone still holds, its texture made and waiting for
// its rows; false when there is none.
bool PictureCache::startUpload() {
    for (auto it = aheadDone_.begin(); it != aheadDone_.end(); it = aheadDone_.erase(it)) {
        Job& job = it->second;
        if (job.picture.use_count() <= 1 || entries_.count(it->first) || job.abgr != rgbaTextures_) continue;
        passOn(job.warnings);
        SDL_Texture* tex = newTexture(*job.picture, job.raster);
        if (!tex) {  // nothing to draw, or no texture to be had: as get() leaves it
            ++rasterisations_;
            Entry e;
            e.owner = job.picture;
            entries_.insert_or_assign(it->first, e);
            continue;
        }
        upload_.emplace(Upload{it->first, job.picture, std::move(job.raster), tex, 0});
        aheadDone_.erase(it);
        return true;
    }
    return false;
}

void PictureCache::readAhead(const std::vector<std::pair<PicturePtr, float>>& upcoming) {
    if (upcoming == ahead_) return;
    ahead_ = upcoming;
    std::vector<Job> jobs = jobsFor(upcoming, [this](const Key& key, const PicturePtr&) {
        return aheadDone_.count(key) || (upload_ && upload_->key == key) ||
               (mine_ && mine_->job.picture.get() == key.picture && mine_->job.bucket == key.bucket);
    });
    if (upcoming.empty()) mine_.reset();  // no list: what is still to come is called off
    biggestFirst(jobs);  // the thread that reads ahead takes the big ones, takeAhead() the small
    aheadQueue_.clear();
    if (!upcoming.empty() && !startHelpers()) aheadQueue_.assign(std::make_move_iterator(jobs.begin()), std::make_move_iterator(jobs.end()));
    else if (helpers_) helpers_->post(std::move(jobs));
    callsWithoutHelp_ = 0;
}

bool PictureCache::takeAhead(double budgetSeconds) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto spent = [&start] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    // A piece of work starts only when one as long as the last of its kind would still end
    // within the budget; the first of the call always does, so a list always comes in.
    bool any = false;
    auto fits = [&](double last) { return !any || spent() + last <= budgetSeconds; };
    const bool coming = collectAhead();
    // Textures of what is drawn, a band of rows at a time. Only what someone still holds
    // becomes a texture.
    for (; fits(uploadSeconds_); any = true) {
        if (upload_ && upload_->picture.use_count() <= 1) {
            SDL_DestroyTexture(upload_->texture);
            upload_.reset();
        }
        if (!upload_ && !startUpload()) break;
        const auto t = Clock::now();
        Upload& up = *upload_;
        const int to = std::min(up.raster.img.h, up.row + std::max(1, kUploadPixels / up.raster.img.w));
        fill(up.texture, up.raster, up.row, to);
        up.row = to;
        uploadSeconds_ = std::chrono::duration<double>(Clock::now() - t).count();
        if (up.row < up.raster.img.h) continue;
        ++rasterisations_;
        Entry e;
        e.owner = up.picture;
        e.view = viewOf(*up.picture, up.raster, up.texture);
        entries_.insert_or_assign(up.key, e);
        upload_.reset();
    }
    // This thread draws the list too, a piece at a time: without helpers all of it, with them
    // the smallest pictures, as the idle-time thread may get no time on a busy machine.
    for (; fits(pieceSeconds_); any = true) {
        if (!mine_ && !startMine()) break;
        const auto t = Clock::now();
        const bool done = mine_->drawing.step(painter_);
        pieceSeconds_ = std::chrono::duration<double>(Clock::now() - t).count();
        if (!done) continue;
        finishJob(mine_->job, mine_->drawing, painter_);
        const Key key{mine_->job.picture.get(), mine_->job.bucket};
        if (!entries_.count(key)) aheadDone_.insert_or_assign(key, std::move(mine_->job));
        mine_.reset();
    }
    return coming || mine_ || upload_ || !aheadQueue_.empty() || !aheadDone_.empty();
}

Raster PictureCache::rasterise(const Picture& picture, float density) {
    Raster r = painter_.rasterise(picture, density);
    passOn(painter_.warnings);
    return r;
}

Raster PictureCache::rasteriseForTexture(const Picture& picture, float density) {
    Raster r = painter_.rasteriseForTexture(picture, density);
    passOn(painter_.warnings);
    return r;
}

// --- the helper threads ------------------------------------------------------------------

PictureCache::Helpers::~Helpers() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
    if (ahead_.joinable()) ahead_.join();
}

void PictureCache::Helpers::workBatches(Painter& painter) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || (batch_ && batchNext_ < batch_->size()); });
        if (stop_) return;
        Job& job = (*batch_)[batchNext_++];
        lock.unlock();
        drawJob(job, painter);
        lock.lock();
        if (--batchLeft_ == 0) batchDone_.notify_all();
    }
}

void PictureCache::Helpers::workAhead(Painter& painter) {
    // Idle time only; where the system refuses that, the least share it gives.
#ifndef __EMSCRIPTEN__
    sched_param none{};
    if (pthread_setschedparam(pthread_self(), SCHED_IDLE, &none) != 0) setpriority(PRIO_PROCESS, 0, 19);
#endif
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (stop_) return;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        ++drawingAhead_;
        lock.unlock();
        drawJob(job, painter);
        lock.lock();
        --drawingAhead_;
        done_.push_back(std::move(job));
    }
}

void PictureCache::Helpers::runAll(std::vector<Job>& jobs, Painter& mine) {
    // The threads start with the first batch; with none to be had the caller draws it all.
    try {
        while (static_cast<int>(threads_.size()) < count_)
            threads_.emplace_back([this] {
                Painter painter(emojiPath_, textPath_, glyphs_);
                workBatches(painter);
            });
    } catch (const std::system_error&) {
        count_ = static_cast<int>(threads_.size());
    }
    std::unique_lock<std::mutex> lock(mutex_);
    batch_ = &jobs;
    batchNext_ = 0;
    batchLeft_ = jobs.size();
    lock.unlock();
    wake_.notify_all();
    lock.lock();
    while (batchNext_ < jobs.size()) {
        Job& job = jobs[batchNext_++];
        lock.unlock();
        drawJob(job, mine);
        lock.lock();
        --batchLeft_;
    }
    batchDone_.wait(lock, [this] { return batchLeft_ == 0; });
    batch_ = nullptr;
}

void PictureCache::Helpers::post(std::vector<Job> jobs) {
    if (!ahead_.joinable() && !jobs.empty()) {
        try {
            ahead_ = std::thread([this] {
                Painter painter(emojiPath_, textPath_, glyphs_);
                workAhead(painter);
            });
        } catch (const std::system_error&) {
            return;  // nothing read ahead: each picture is drawn when first shown
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.clear();
        for (Job& job : jobs) queue_.push_back(std::move(job));
    }
    wake_.notify_all();
}

bool PictureCache::Helpers::takeSmallest(Job& out, const std::function<bool(const Job&)>& wanted) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = queue_.rbegin(); it != queue_.rend(); ++it) {  // the queue runs biggest first
        if (!wanted(*it)) continue;
        out = std::move(*it);
        queue_.erase(std::next(it).base());
        return true;
    }
    return false;
}

bool PictureCache::Helpers::takeDone(std::vector<Job>& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Job& job : done_) out.push_back(std::move(job));
    done_.clear();
    return !queue_.empty() || drawingAhead_ > 0 || !out.empty();
}

// --- drawing pictures into pixels ----------------------------------------------------------

std::shared_ptr<const Image> GlyphStore::find(const std::string& text) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = images_.find(text);
    return it == images_.end() ? nullptr : it->second;
}

std::shared_ptr<const Image> GlyphStore::keep(const std::string& text, Image img) {
    std::lock_guard<std::mutex> lock(mutex_);
    return images_.try_emplace(text, std::make_shared<const Image>(std::move(img))).first->second;
}

void GlyphStore::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    images_.clear();
}

Painter::~Painter() = default;

Fonts* Painter::fonts() {
    if (fonts_ || ownTried_) return fonts_;
    ownTried_ = true;
    auto own = std::make_unique<Fonts>();
    std::string error;
    if (own->open(emojiPath_, textPath_, error)) {
        own_ = std::move(own);
        fonts_ = own_.get();
    } else {
        warnings.push_back("cannot open the fonts for drawing pictures: " + error);
    }
    return fonts_;
}

void Painter::warn(const Picture& p, const std::string& what) {
    warnings.push_back("picture \"" + p.name + "\": " + what);
}

Raster Painter::rasteriseForTexture(const Picture& p, float density) {
    if (!plainBox(p)) return rasteriseAt(p, density, 0);
    // The rows the full-size box would have, at most; one colour needs only a few.
    const float d = std::min(density, static_cast<float>(kMaxSide - 2) / std::max(p.w, p.h));
    const float fullH = std::max(1.0f, std::round(p.h * d));
    const bool flat = p.kind == PictureKind::Rect || p.color == p.color2;
    ShapeSpec s;
    s.kind = ShapeKind::Rect;
    s.w = static_cast<float>(kStretchWidth);
    s.h = std::min(fullH, static_cast<float>(flat ? kStretchWidth : kGradientRows));
    s.top = p.color;
    s.bottom = p.kind == PictureKind::Gradient ? p.color2 : p.color;
    Raster r;
    r.img = rasterShape(s, 0);
    r.worldW = p.w;
    r.worldH = p.h;
    r.uniformX = true;
    return r;
}

Raster Painter::rasteriseAt(const Picture& p, float density, int depth) {
    switch (p.kind) {
        case PictureKind::Glyph: return rasteriseGlyph(p, density);
        case PictureKind::Pixels: {
            // Its own pixels, stretched over its box when drawn.
            if (!p.pixels || p.pixels->w <= 0 || p.pixels->h <= 0 || p.w <= 0 || p.h <= 0 ||
                p.pixels->w > kMaxSide || p.pixels->h > kMaxSide ||
                p.pixels->argb.size() != static_cast<size_t>(p.pixels->w) * static_cast<size_t>(p.pixels->h))
                return emptyRaster();
            Raster r;
            r.img = fromStraightArgb(p.pixels->argb.data(), p.pixels->w, p.pixels->h, p.pixels->w);
            r.worldW = p.w;
            r.worldH = p.h;
            return r;
        }
        case PictureKind::Text: {
            if (p.h <= 0 || p.text.empty() || !fonts()) return emptyRaster();
            float d = std::min(density, static_cast<float>(kMaxSide) / p.h);
            std::string error;
            Raster r;
            r.img = fonts_->renderText(p.text, p.h * d, p.color, p.outline.width * d, p.outline.color, error);
            if (r.img.empty()) {
                if (!error.empty()) warn(p, error);
                return r;
            }
            r.worldW = static_cast<float>(r.img.w) / d;
            r.worldH = static_cast<float>(r.img.h) / d;
            if (p.w > 0 && r.worldW > p.w) {  // a box width: shrink the words to fit it
                r.worldH *= p.w / r.worldW;
                r.worldW = p.w;
            }
            return r;
        }
        default: break;
    }
    // Shapes and groups, a piece after another.
    Drawing drawing(p, density, Drawing::Bytes::Premultiplied, false, depth);
    while (!drawing.step(*this)) {
    }
    return drawing.take();
}

bool Painter::shapeOf(const Picture& p, float density, ShapeSpec& s, float& boxW, float& boxH) {
    boxW = p.w;
    boxH = p.h;
    switch (p.kind) {
        case PictureKind::Rect: s.kind = ShapeKind::Rect; break;
        case PictureKind::RoundRect: s.kind = ShapeKind::RoundRect; break;
        case PictureKind::Ellipse: s.kind = ShapeKind::Ellipse; break;
        case PictureKind::Gradient: s.kind = p.radius > 0 ? ShapeKind::RoundRect : ShapeKind::Rect; break;
        case PictureKind::Polygon: {
            s.kind = ShapeKind::Polygon;
            if (p.points.size() < 3) {
                warn(p, "a polygon needs at least three corners");
                return false;
            }
            float hx = 0, hy = 0;
            for (const Vec2& q : p.points) {
                hx = std::max(hx, std::fabs(q.x));
                hy = std::max(hy, std::fabs(q.y));
            }
            boxW = 2 * hx;
            boxH = 2 * hy;
            break;
        }
        default: return false;
    }
    if (boxW <= 0 || boxH <= 0) return false;
    const float d = std::min(density, static_cast<float>(kMaxSide - 2) / std::max(boxW, boxH));
    // The box covers whole pixels, so straight edges fall on pixel borders.
    s.w = std::max(1.0f, std::round(boxW * d));
    s.h = std::max(1.0f, std::round(boxH * d));
    s.radius = p.radius * d;
    for (const Vec2& q : p.points) s.points.push_back({q.x * s.w / boxW, q.y * s.h / boxH});
    s.top = p.color;
    s.bottom = p.kind == PictureKind::Gradient ? p.color2 : p.color;
    s.outline = p.outline.color;
    s.outlineWidth = p.outline.width * d;
    return true;
}

Raster Painter::rasteriseGlyph(const Picture& p, float density) {
    Raster r;
    if (p.h <= 0 || p.text.empty()) return r;
    std::shared_ptr<const Image> glyph = glyphs_->find(p.text);
    if (!glyph) {
        if (!fonts()) return r;
        std::string error;
        Image img = fonts_->renderGlyph(p.text, error);
        if (img.empty()) warn(p, error);
        glyph = glyphs_->keep(p.text, std::move(img));
    }
    if (glyph->empty()) return r;
    const float wantH = p.h * density;
    r.img = shrinkTowards(*glyph, static_cast<int>(std::ceil(wantH)));
    if (p.flipX) mirrorX(r.img);
    multiply(r.img, p.color);
    r.worldH = p.h;
    r.worldW = p.w > 0 ? p.w : p.h * static_cast<float>(r.img.w) / static_cast<float>(r.img.h);
    return r;
}

// --- a picture a piece at a time ------------------------------------------------------------

namespace {
constexpr int kBandPixels = 1 << 15;  // a band of rows: about a tenth of a millisecond's drawing
}  // namespace

Drawing::Drawing(const Picture& picture, float density, Bytes bytes, bool forTexture, int depth)
    : picture_(&picture), density_(density), bytes_(bytes), forTexture_(forTexture), depth_(depth) {}

bool Drawing::step(Painter& painter) {
    const Picture& p = *picture_;
    switch (stage_) {
        case Stage::Start:
            if (forTexture_ && plainBox(p)) {
                out_ = painter.rasteriseForTexture(p, density_);
            } else if (p.kind == PictureKind::Group) {
                if (depth_ >= kMaxGroupDepth) {
                    painter.warn(p, "groups nested too deep");
                } else {
                    stage_ = Stage::Parts;
                    return false;
                }
            } else if (p.kind == PictureKind::Glyph || p.kind == PictureKind::Text || p.kind == PictureKind::Pixels) {
                out_ = painter.rasteriseAt(p, density_, depth_);
            } else {
                startShape(painter);
                if (stage_ == Stage::Rows) return false;
            }
            finish(0, out_.img.h);
            stage_ = Stage::Done;
            return true;
        case Stage::Parts:
            // The parts one after another, each a piece at a time; the bounds once all are drawn.
            if (!partDrawing_) {
                while (part_ < p.parts.size()) {
                    const PicturePart& part = p.parts[part_++];
                    if (!part.picture || part.scale.x == 0 || part.scale.y == 0) continue;
                    const float s = std::max(std::fabs(part.scale.x), std::fabs(part.scale.y));
                    partDrawing_ = std::make_unique<Drawing>(*part.picture, density_ * s, Bytes::Premultiplied, false, depth_ + 1);
                    break;
                }
            }
            if (partDrawing_) {
                if (partDrawing_->step(painter)) {
                    placePart(p.parts[part_ - 1], partDrawing_->take());
                    partDrawing_.reset();
                }
                return false;
            }
            startRows(painter);
            return stage_ == Stage::Done;
        case Stage::Rows: {
            const int to = std::min(out_.img.h, row_ + bandRows_);
            if (p.kind == PictureKind::Group) drawRows(row_, to);
            else rasterShapeRows(shape_, out_.img, row_, to);
            finish(row_, to);
            row_ = to;
            if (row_ < out_.img.h) return false;
            placed_.clear();
            stage_ = Stage::Done;
            return true;
        }
        case Stage::Done: break;
    }
    return true;
}

void Drawing::startShape(Painter& painter) {
    const Picture& p = *picture_;
    float boxW = 0, boxH = 0;
    if (!painter.shapeOf(p, density_, shape_, boxW, boxH)) return;
    // Curved and slanted edges get a clear margin to fade into; a plain rectangle ends
    // exactly at its box so that floors and walls meet the screen edge and each other.
    out_.img = shapeCanvas(shape_, shape_.kind == ShapeKind::Rect ? 0 : 1);
    // The box maps to s.w x s.h pixels; the image adds the rounding and a clear margin.
    out_.worldW = static_cast<float>(out_.img.w) * boxW / shape_.w;
    out_.worldH = static_cast<float>(out_.img.h) * boxH / shape_.h;
    bandRows_ = std::max(1, kBandPixels / out_.img.w);
    stage_ = Stage::Rows;
}

void Drawing::placePart(const PicturePart& part, Raster r) {
    if (r.img.empty()) return;
    const float c = std::cos(part.rotation * kDeg2Rad), sn = std::sin(part.rotation * kDeg2Rad);
    const float ox = r.center.x * part.scale.x, oy = r.center.y * part.scale.y;
    const Vec2 center{part.at.x + c * ox - sn * oy, part.at.y + sn * ox + c * oy};
    const float hw = r.worldW * std::fabs(part.scale.x) * 0.5f, hh = r.worldH * std::fabs(part.scale.y) * 0.5f;
    const float ex = std::fabs(c) * hw + std::fabs(sn) * hh, ey = std::fabs(sn) * hw + std::fabs(c) * hh;
    if (placed_.empty()) {
        minX_ = minY_ = 1e30f;
        maxX_ = maxY_ = -1e30f;
    }
    minX_ = std::min(minX_, center.x - ex);
    maxX_ = std::max(maxX_, center.x + ex);
    minY_ = std::min(minY_, center.y - ey);
    maxY_ = std::max(maxY_, center.y + ey);
    placed_.push_back({std::move(r), center, part.scale.x, part.scale.y, part.rotation});
}

void Drawing::startRows(Painter&) {
    if (placed_.empty()) {
        stage_ = Stage::Done;
        return;
    }
    const float bw = maxX_ - minX_, bh = maxY_ - minY_;
    const float d = std::min(density_, static_cast<float>(kMaxSide - 2) / std::max({bw, bh, 1e-3f}));
    if (d < density_ * 0.999f) {  // too big: once more, coarser
        density_ = d;
        placed_.clear();
        part_ = 0;
        return;
    }
    out_.img = Image(static_cast<int>(std::ceil(bw * d)) + 2, static_cast<int>(std::ceil(bh * d)) + 2);
    out_.worldW = static_cast<float>(out_.img.w) / d;
    out_.worldH = static_cast<float>(out_.img.h) / d;
    // Centre the bounds in the image; the image centre sits here from the group's origin.
    out_.center = {(minX_ + maxX_) * 0.5f, (minY_ + maxY_) * 0.5f};
    bandRows_ = std::max(1, kBandPixels / out_.img.w);
    stage_ = Stage::Rows;
}

void Drawing::drawRows(int from, int to) {
    const float d = density_;
    const float icx = static_cast<float>(out_.img.w) * 0.5f, icy = static_cast<float>(out_.img.h) * 0.5f;
    for (const Placed& q : placed_) {
        const float px = icx + (q.center.x - out_.center.x) * d;
        const float py = icy - (q.center.y - out_.center.y) * d;
        const float fx = q.r.worldW * d / static_cast<float>(q.r.img.w) * q.sx;
        const float fy = q.r.worldH * d / static_cast<float>(q.r.img.h) * q.sy;
        drawTransformed(out_.img, q.r.img, px, py, fx, fy, q.rotation, from, to);
    }
    const size_t first = static_cast<size_t>(from) * static_cast<size_t>(out_.img.w);
    multiply(out_.img.px.data() + first, static_cast<size_t>(to - from) * static_cast<size_t>(out_.img.w), picture_->color);
}

// The rows in the texture's bytes, when it wants them.
void Drawing::finish(int from, int to) {
    if (bytes_ == Bytes::Premultiplied || out_.img.empty() || to <= from) return;
    uint32_t* first = out_.img.px.data() + static_cast<size_t>(from) * static_cast<size_t>(out_.img.w);
    const size_t n = static_cast<size_t>(to - from) * static_cast<size_t>(out_.img.w);
    if (bytes_ == Bytes::StraightAbgr) toStraightAbgr(first, n);
    else toStraightArgb(first, n);
    out_.straight = true;
}

}  // namespace plat::sdl

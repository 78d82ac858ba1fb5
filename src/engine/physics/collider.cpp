#include "engine/physics/collider.h"

#include "engine/physics/world.h"
#include "engine/scene_file.h"
#include "engine/scene_object.h"

#include <algorithm>
#include <box2d/box2d.h>
#include <cmath>

namespace engine {
namespace {

constexpr std::size_t kMaxPieceSize = 8; // Box2D's largest polygon

float cross(Vec2 o, Vec2 a, Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

float signedArea(const std::vector<Vec2>& p) {
    float a = 0.0f;
    for (std::size_t i = 0; i < p.size(); ++i)
        a += cross({}, p[i], p[(i + 1) % p.size()]);
    return 0.5f * a;
}

bool isConvex(const std::vector<Vec2>& p) {
    // Counter-clockwise input: every corner turns left (or goes straight).
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (cross(p[i], p[(i + 1) % p.size()], p[(i + 2) % p.size()]) < 0.0f) return false;
    }
    return true;
}

bool properlyCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    const float d1 = cross(c, d, a);
    const float d2 = cross(c, d, b);
    const float d3 = cross(a, b, c);
    const float d4 = cross(a, b, d);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0;
}

bool insideTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return cross(a, b, p) >= 0.0f && cross(b, c, p) >= 0.0f && cross(c, a, p) >= 0.0f;
}

} // namespace

std::string polygonProblem(const std::vector<Vec2>& points) {
    if (points.size() < 3) return "a polygon needs at least 3 points";
    if (std::fabs(signedArea(points)) < 1e-6f) return "the polygon's points enclose no area";
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue; // neighbours through the closing edge
            if (properlyCross(points[i], points[(i + 1) % n], points[j], points[(j + 1) % n]))
                return "the polygon's edges " + std::to_string(i) + " and " + std::to_string(j) + " cross";
        }
    }
    return {};
}

namespace {

// Convex pieces of a counter-clockwise simple polygon: triangles by ear clipping, then joined.
std::vector<std::vector<Vec2>> cutAndJoin(const std::vector<Vec2>& p) {
    // Ear clipping: cut off corners that turn left and hold no other point, one triangle at a time.
    std::vector<std::vector<std::size_t>> pieces; // corners of p, counter-clockwise
    std::vector<std::size_t> idx(p.size());
    for (std::size_t i = 0; i < idx.size(); ++i)
        idx[i] = i;
    std::size_t guard = idx.size() * idx.size();
    std::size_t i = 0;
    while (idx.size() > 3 && guard-- > 0) {
        const std::size_t n = idx.size();
        const std::size_t ia = idx[(i + n - 1) % n], ib = idx[i % n], ic = idx[(i + 1) % n];
        const Vec2 a = p[ia];
        const Vec2 b = p[ib];
        const Vec2 c = p[ic];
        const float turn = cross(a, b, c);
        bool ear = turn > 0.0f;
        for (std::size_t k = 0; ear && k < n; ++k) {
            const Vec2 q = p[idx[k]];
            if (k == (i + n - 1) % n || k == i % n || k == (i + 1) % n) continue;
            if (insideTriangle(q, a, b, c)) ear = false;
        }
        if (ear || turn == 0.0f) {
            if (ear) pieces.push_back({ia, ib, ic});
            idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i % n));
            continue;
        }
        i = (i + 1) % n;
    }
    if (idx.size() == 3) pieces.push_back({idx[0], idx[1], idx[2]});

    // Neighbouring triangles join while the joined piece stays convex and within Box2D's eight corners:
    // every piece is a shape the physics world moves and tests, so fewer is cheaper for the same outline.
    auto corners = [&p](const std::vector<std::size_t>& piece) {
        std::vector<Vec2> out;
        out.reserve(piece.size());
        for (std::size_t k : piece)
            out.push_back(p[k]);
        return out;
    };
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t x = 0; x < pieces.size() && !joined; ++x) {
            for (std::size_t y = x + 1; y < pieces.size() && !joined; ++y) {
                const std::vector<std::size_t>& a = pieces[x];
                const std::vector<std::size_t>& b = pieces[y];
                if (a.size() + b.size() - 2 > kMaxPieceSize) continue;
                // An edge u->v of a that b runs the other way, v->u. Once joined, b is erased: the
                // loops stop before they look at it again.
                for (std::size_t ea = 0; !joined && ea < a.size(); ++ea) {
                    const std::size_t u = a[ea], v = a[(ea + 1) % a.size()];
                    for (std::size_t eb = 0; !joined && eb < b.size(); ++eb) {
                        if (b[eb] != v || b[(eb + 1) % b.size()] != u) continue;
                        // a from v round to u, then b's corners between u and v.
                        std::vector<std::size_t> merged;
                        for (std::size_t k = 0; k < a.size(); ++k)
                            merged.push_back(a[(ea + 1 + k) % a.size()]);
                        for (std::size_t k = 2; k < b.size(); ++k)
                            merged.push_back(b[(eb + k) % b.size()]);
                        if (!isConvex(corners(merged))) continue;
                        pieces[x] = std::move(merged);
                        pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(y));
                        joined = true;
                    }
                }
            }
        }
    }
    std::vector<std::vector<Vec2>> out;
    out.reserve(pieces.size());
    for (const auto& piece : pieces)
        out.push_back(corners(piece));
    return out;
}

} // namespace

std::vector<std::vector<Vec2>> convexPieces(const std::vector<Vec2>& points) {
    std::vector<Vec2> p = points;
    if (signedArea(p) < 0.0f) std::reverse(p.begin(), p.end());
    if (p.size() <= kMaxPieceSize && isConvex(p)) return {p};
    // Where the clipping starts decides the triangles, and so what can join: the fewest pieces of every
    // start are kept (outlines are small, and a collider cuts its outline once).
    std::vector<std::vector<Vec2>> best;
    for (std::size_t start = 0; start < p.size(); ++start) {
        std::vector<Vec2> turned(p.begin() + static_cast<std::ptrdiff_t>(start), p.end());
        turned.insert(turned.end(), p.begin(), p.begin() + static_cast<std::ptrdiff_t>(start));
        std::vector<std::vector<Vec2>> pieces = cutAndJoin(turned);
        if (best.empty() || pieces.size() < best.size()) best = std::move(pieces);
    }
    return best;
}

// ---- Collider --------------------------------------------------------------------------------------------

void Collider::onEnable() {
    if (object().runtime() == nullptr) return;
    world_ = &PhysicsWorld::of(*object().runtime());
    world_->add(*this);
}

void Collider::onDisable() {
    if (world_ != nullptr) world_->remove(*this);
}

void Collider::reshape() {
    if (world_ != nullptr) world_->markReshape(*this);
}

void Collider::setTrigger(bool trigger) {
    isTrigger_ = trigger;
    for (b2Fixture* f : fixtures_)
        f->SetSensor(trigger);
}

void BoxCollider::setSize(Vec2 size) {
    size_ = size;
    reshape();
}

std::vector<std::vector<Vec2>> BoxCollider::pieces() const {
    return keptPieces();
}

const std::vector<std::vector<Vec2>>& BoxCollider::keptPieces() const {
    const Vec2 h = size_ * 0.5f;
    const Vec2 o = offset_;
    kept_.resize(1);
    kept_[0].assign(
        {{o.x - h.x, o.y - h.y}, {o.x + h.x, o.y - h.y}, {o.x + h.x, o.y + h.y}, {o.x - h.x, o.y + h.y}});
    return kept_;
}

void PolygonCollider::setPoints(std::vector<Vec2> points) {
    points_ = std::move(points);
    reshape();
}

std::vector<std::vector<Vec2>> PolygonCollider::pieces() const {
    return keptPieces();
}

const std::vector<std::vector<Vec2>>& PolygonCollider::keptPieces() const {
    if (keptValid_ && keptPoints_ == points_ && keptOffset_ == offset_) return kept_;
    kept_.clear();
    if (polygonProblem(points_).empty()) {
        std::vector<Vec2> moved = points_;
        for (Vec2& p : moved)
            p = p + offset_;
        kept_ = convexPieces(moved);
    }
    keptPoints_ = points_;
    keptOffset_ = offset_;
    keptValid_ = true;
    return kept_;
}

void BoxCollider::describe(TypeBuilder<BoxCollider>& type) {
    type.field<bool>("isTrigger", &BoxCollider::isTrigger_)
        .field<Vec2>("offset", &BoxCollider::offset_)
        .field("size", &BoxCollider::size_)
        .check([](const BoxCollider& c, Validation& v) {
            if (!(c.size_.x > 0.0f && c.size_.y > 0.0f))
                v.fail("\"" + c.object().path() + "\": a box collider's size must be above 0 both ways");
            c.keptPieces(); // made at load, not when its segment first comes into play
        });
}

void PolygonCollider::describe(TypeBuilder<PolygonCollider>& type) {
    type.field<bool>("isTrigger", &PolygonCollider::isTrigger_)
        .field<Vec2>("offset", &PolygonCollider::offset_)
        .field("points", &PolygonCollider::points_)
        .check([](const PolygonCollider& c, Validation& v) {
            if (std::string why = polygonProblem(c.points_); !why.empty())
                v.fail("\"" + c.object().path() + "\": " + why);
            else
                c.keptPieces(); // cut at load, not when its segment first comes into play
        });
}

} // namespace engine

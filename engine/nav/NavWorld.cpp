/*
 * Turns the collider triangles of the scene's navigation sources into one Detour mesh and walks
 * agents along it. Build runs Recast's stages in order, gives each doorway its own polygons, and
 * installs the result only when every stage has succeeded. Path queries and the per-frame agent
 * update build on first need, then refresh the door flags before they search. Each door that opens
 * or shuts raises a version number, and an agent holding a path planned under another version
 * plans again. Within a frame an agent is put on the mesh, planned if needed, then moved.
 */
#include "engine/nav/NavWorld.h"

#include <cmath>
#include <cstring>

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/physics/Collider.h"

namespace nb {

namespace {

constexpr unsigned short kFlagWalk = NavWorld::kWalkFlag;
constexpr unsigned short kFlagClosed = NavWorld::kClosedDoorFlag; // a door's polygons while the door is shut
// Limits both the polygons of one path and its corners, as the two scratch buffers in Impl are
// sized by it.
constexpr int kMaxPolys = 512;
// Recast's null area is 0 and its walkable area 63, so doors can use areas 1 to 62 without being
// taken for either.
constexpr int kMaxDoors = RC_WALKABLE_AREA - 1; // door i marks its doorway with area i + 1
constexpr float kArriveEpsilon = 1e-3f;

// One deleter for all the library types: overload resolution picks the matching free function, as
// these objects must go back through the library's own allocator.
struct MeshDeleter {
    void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T> using Owned = std::unique_ptr<T, MeshDeleter>;

// Length of the polyline from points[from] to its end; 0 when `from` is the last point or beyond
// it.
float Length(const std::vector<glm::vec3>& points, size_t from) {
    float sum = 0;
    for (size_t i = from + 1; i < points.size(); ++i) sum += glm::distance(points[i - 1], points[i]);
    return sum;
}

} // namespace

// Keeps the Detour types out of the header. `query` points into `mesh`, so it is declared after it
// and destroyed before it.
struct NavWorld::Impl {
    struct Door {
        Ref<NavMeshSource> source;
        std::vector<dtPolyRef> polys;
        bool closed = false;
    };
    Owned<dtNavMesh> mesh;
    Owned<dtNavMeshQuery> query;
    dtQueryFilter filter;
    std::vector<Door> doors;
    // Starts above an agent's initial 0 and only grows, so comparing for inequality is enough to
    // notice a change.
    unsigned doorVersion = 1;
    // Set by the first build whether or not it succeeds, so a scene with nothing to walk on is not
    // rebuilt on every call.
    bool tried = false;
    // Scratch space for CalculatePath, shared by all its callers: one path at a time.
    dtPolyRef polys[kMaxPolys];
    float straight[kMaxPolys * 3];

    Impl() {
        // A polygon passes when it has an included flag and no excluded one, so a shut door, which
        // carries both, is refused.
        filter.setIncludeFlags(kFlagWalk);
        filter.setExcludeFlags(kFlagClosed);
    }
};

NavWorld::NavWorld() : impl_(std::make_unique<Impl>()) {}
// Defined here because the unique_ptr needs the complete Impl to delete it.
NavWorld::~NavWorld() = default;

const dtNavMesh* NavWorld::detourMesh() const {
    return impl_->mesh.get();
}

bool NavWorld::built() const {
    return impl_->mesh != nullptr;
}

void NavWorld::EnsureBuilt() {
    if (!impl_->tried) Build();
}

// Drops the old mesh first, so a failure at any stage leaves the world without one: built() is
// false and queries fail until Build is called again.
bool NavWorld::Build() {
    Impl& m = *impl_;
    m.tried = true;
    m.mesh.reset();
    m.query.reset();
    m.doors.clear();

    // Gather the sources' triangles in world space.
    std::vector<glm::vec3> vertices;
    std::vector<int> indices;
    std::vector<unsigned char> areas;
    // A triangle is flat enough when its unit normal's y reaches this: at 45 degrees 0.707, so a
    // 30 degree ramp (0.866) passes and a 60 degree one (0.5) does not.
    const float walkableNormalY = std::cos(glm::radians(settings.maxSlope));
    std::vector<NavMeshSource*> doorSources;
    for (NavMeshSource* source : scene->FindComponents<NavMeshSource>()) {
        if (!source->enabled()) continue;
        // A door adds no triangles: the floor beneath must come from a Walkable source, and the
        // door only marks its part of it, open or shut.
        if (source->kind == NavSourceKind::Door) {
            if (static_cast<int>(doorSources.size()) < kMaxDoors)
                doorSources.push_back(source);
            else
                Log("navigation: more than " + std::to_string(kMaxDoors) + " doors; " +
                    source->object().Path() + " is left out");
            continue;
        }
        for (Collider* c : source->object().GetComponents<Collider>()) {
            if (!c->isActiveAndEnabled() || c->isTrigger) continue;
            // The collider appends to the shared lists, so its own triangles begin here. Each gets
            // one entry in `areas`, whose size is later passed as the triangle count.
            size_t first = indices.size();
            c->AppendWorldTriangles(vertices, indices);
            for (size_t t = first; t + 2 < indices.size(); t += 3) {
                // Obstacle triangles keep the null area: they still fill the grid and block, but
                // nothing walks on them.
                unsigned char area = RC_NULL_AREA;
                if (source->kind == NavSourceKind::Walkable) {
                    glm::vec3 n = glm::cross(vertices[indices[t + 1]] - vertices[indices[t]],
                                             vertices[indices[t + 2]] - vertices[indices[t]]);
                    float len = glm::length(n);
                    // The absolute value makes winding irrelevant; the length check keeps
                    // degenerate triangles from dividing by zero.
                    if (len > 0 && std::abs(n.y) / len >= walkableNormalY) area = RC_WALKABLE_AREA;
                }
                areas.push_back(area);
            }
        }
    }
    if (vertices.empty()) return false;
    glm::vec3 bmin(1e30f), bmax(-1e30f);
    for (const glm::vec3& v : vertices) {
        bmin = glm::min(bmin, v);
        bmax = glm::max(bmax, v);
    }
    // Leaves headroom for an agent standing on the highest surface.
    bmax.y += settings.agentHeight;
    // A surface is voxelised to the top of its cell, and one lying exactly on a cell's floor to the
    // top of that cell: the grid starts just under a cell below the lowest point, so a floor at a
    // whole number of cells is walked on where it is, not a cell above it (feet would hang in the air).
    bmin.y -= settings.cellHeight * 0.96f;

    rcConfig cfg{};
    cfg.cs = settings.cellSize;
    cfg.ch = settings.cellHeight;
    cfg.walkableSlopeAngle = settings.maxSlope;
    // Sizes in cells are rounded to the cautious side: height and radius up, climb down. With the
    // defaults, 1.7 m is 34 cells, 0.3 m of climb is 6, and a 0.25 m radius becomes 3 cells, or
    // 0.3 m.
    cfg.walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(settings.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12 / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Areas are in cells: at 0.1 m, isolated regions under 0.64 square metres are dropped, and
    // those under 4 are merged into a neighbour where possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    // Detour's own limit; a larger value makes dtCreateNavMeshData fail.
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    std::memcpy(cfg.bmin, &bmin.x, sizeof(cfg.bmin));
    std::memcpy(cfg.bmax, &bmax.x, sizeof(cfg.bmax));
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    rcContext ctx(false);
    Owned<rcHeightfield> solid(rcAllocHeightfield());
    if (!rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return false;
    if (!rcRasterizeTriangles(&ctx, &vertices[0].x, static_cast<int>(vertices.size()), indices.data(),
                              areas.data(), static_cast<int>(areas.size()), *solid, cfg.walkableClimb))
        return false;
    // The filters must run before the compact field is made from these spans. The first makes low
    // steps onto obstacles walkable within the climb, the next removes ledges with too deep a
    // drop, and the last removes places too low to stand in.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
    Owned<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) return false;
    solid.reset();
    // Pulls the walkable area back from walls and edges by the agent's radius, so a path can be
    // followed by the agent's centre as if it were a point.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return false;
    // Doorways get areas of their own, so their polygons can be switched off alone.
    for (size_t i = 0; i < doorSources.size(); ++i) {
        // Starts inside out, so a door without colliders is still inverted below and marks
        // nothing.
        glm::vec3 dmin(1e30f), dmax(-1e30f);
        for (Collider* c : doorSources[i]->object().GetComponents<Collider>()) {
            glm::vec3 lo, hi;
            c->WorldBounds(lo, hi);
            dmin = glm::min(dmin, lo);
            dmax = glm::max(dmax, hi);
        }
        if (dmin.x > dmax.x) continue;
        // Across the whole wall opening, and down to the floor it stands on.
        glm::vec3 grow(settings.agentRadius + cfg.cs, settings.agentClimb, settings.agentRadius + cfg.cs);
        // With the defaults the box grows 0.35 m sideways, more than the 0.3 m eroded at the
        // walls, and 0.3 m downward to take in the floor under a raised door leaf.
        dmin -= grow;
        dmax += glm::vec3(grow.x, 0, grow.z);
        // Must come before the regions are built: a region never spans two areas, and that is what
        // gives the doorway separate polygons. Cells already unwalkable stay so; where two
        // doorways overlap, the later door takes the cells.
        rcMarkBoxArea(&ctx, &dmin.x, &dmax.x, static_cast<unsigned char>(i + 1), *chf);
    }
    // The region step below reads this distance field.
    if (!rcBuildDistanceField(&ctx, *chf)) return false;
    if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return false;
    Owned<rcContourSet> contours(rcAllocContourSet());
    if (!rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) return false;
    Owned<rcPolyMesh> pmesh(rcAllocPolyMesh());
    if (!rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh)) return false;
    Owned<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return false;
    if (pmesh->npolys == 0) return false;
    // Doorway polygons start out walkable like the rest; UpdateDoors shuts them afterwards.
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] != RC_NULL_AREA ? kFlagWalk : 0;

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // Detour takes these in metres, unlike the cell counts in `cfg`.
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.agentClimb;
    std::memcpy(params.bmin, pmesh->bmin, sizeof(params.bmin));
    std::memcpy(params.bmax, pmesh->bmax, sizeof(params.bmax));
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) return false;
    Owned<dtNavMesh> mesh(dtAllocNavMesh());
    // On success the flag hands `data` to the mesh, which frees it; on failure it is still ours to
    // free.
    if (dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);
        return false;
    }
    Owned<dtNavMeshQuery> query(dtAllocNavMeshQuery());
    if (dtStatusFailed(query->init(mesh.get(), 4096))) return false;

    // Each door's polygons, by the area its doorway was given.
    const dtNavMesh& built = *mesh;
    // Without tiling the whole mesh is tile 0. It is read through a const reference because
    // Detour's non-const getTile is private.
    const dtMeshTile* tile = built.getTile(0);
    dtPolyRef base = built.getPolyRefBase(tile);
    for (size_t i = 0; i < doorSources.size(); ++i) {
        Impl::Door door;
        door.source = doorSources[i];
        // A polygon's reference is the tile's base combined with its index. Door 0 collects area
        // 1, door 1 area 2, matching the marks made above.
        for (int p = 0; p < tile->header->polyCount; ++p)
            if (tile->polys[p].getArea() == i + 1) door.polys.push_back(base | static_cast<dtPolyRef>(p));
        m.doors.push_back(std::move(door));
    }
    // Moving the pointer leaves the mesh object where it is, so the query's link to it stays
    // valid.
    m.mesh = std::move(mesh);
    m.query = std::move(query);
    // Makes agents with a path from the previous mesh plan again.
    ++m.doorVersion;
    // The records must agree with the flags just built (all open), since UpdateDoors touches only
    // doors whose state differs.
    for (Impl::Door& d : m.doors) d.closed = false;
    UpdateDoors();
    return true;
}

// Compares each door with its recorded state and rewrites polygon flags only on a change. A door
// whose source is gone counts as open. Doors exist only alongside a mesh, so no null check is
// needed.
void NavWorld::UpdateDoors() {
    Impl& m = *impl_;
    for (Impl::Door& d : m.doors) {
        bool closed = d.source && d.source->DoorClosed();
        if (closed == d.closed) continue;
        d.closed = closed;
        for (dtPolyRef ref : d.polys) m.mesh->setPolyFlags(ref, closed ? kFlagWalk | kFlagClosed : kFlagWalk);
        ++m.doorVersion;
    }
}

// Shut doorways are skipped, by the door flags as last refreshed; this does not refresh them
// itself.
bool NavWorld::SamplePosition(const glm::vec3& point, float maxDistance, NavMeshHit& hit) {
    EnsureBuilt();
    hit = NavMeshHit{};
    // Written as a negation so that NaN is refused along with zero and negative distances.
    if (!impl_->query || !(maxDistance > 0)) return false;
    float extent[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref = 0;
    float nearest[3];
    impl_->query->findNearestPoly(&point.x, extent, &impl_->filter, &ref, nearest);
    if (!ref) return false;
    glm::vec3 p(nearest[0], nearest[1], nearest[2]);
    float d = glm::distance(p, point);
    // The search covers a cube, so its corners must be cut off: with a limit of 1 m, a point 0.9 m
    // away in both x and z is 1.27 m off and is refused.
    if (d > maxDistance) return false;
    hit.position = p;
    hit.distance = d;
    hit.hit = true;
    return true;
}

bool NavWorld::CalculatePath(const glm::vec3& from, const glm::vec3& to, NavPath& path) {
    EnsureBuilt();
    path.status = NavPathStatus::Invalid;
    path.corners.clear();
    Impl& m = *impl_;
    if (!m.query) return false;
    // Callers may ask between frames, after a door has moved.
    UpdateDoors();
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    m.query->findNearestPoly(&from.x, &kSearchExtent.x, &m.filter, &startRef, start);
    m.query->findNearestPoly(&to.x, &kSearchExtent.x, &m.filter, &endRef, end);
    if (!startRef || !endRef) return false;
    int count = 0;
    dtStatus status = m.query->findPath(startRef, endRef, start, end, &m.filter, m.polys, &count, kMaxPolys);
    if (dtStatusFailed(status) || count == 0) return false;
    // Detour returns the way to the nearest polygon it could reach when the goal is cut off. A way
    // longer than kMaxPolys is cut short too, and then also ends on another polygon than the
    // goal's.
    bool complete = m.polys[count - 1] == endRef && !(status & DT_PARTIAL_RESULT);
    // Moves the end onto the last polygon reached, so the corners stop there and do not run on to
    // the unreachable goal.
    if (!complete) m.query->closestPointOnPoly(m.polys[count - 1], end, end, nullptr);
    int corners = 0;
    // Pulls the polygon corridor taut into the start, the turning points and the end.
    m.query->findStraightPath(start, end, m.polys, count, m.straight, nullptr, nullptr, &corners, kMaxPolys);
    if (corners == 0) return false;
    path.corners.reserve(corners);
    for (int i = 0; i < corners; ++i)
        path.corners.emplace_back(m.straight[3 * i], m.straight[3 * i + 1], m.straight[3 * i + 2]);
    path.status = complete ? NavPathStatus::Complete : NavPathStatus::Partial;
    return true;
}

std::vector<glm::vec3> NavWorld::DebugTriangles() {
    EnsureBuilt();
    std::vector<glm::vec3> out;
    if (!impl_->mesh) return out;
    const dtNavMesh& mesh = *impl_->mesh;
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        if (!tile || !tile->header) continue;
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            const dtPolyDetail& detail = tile->detailMeshes[p];
            for (int k = 0; k < detail.triCount; ++k) {
                const unsigned char* tri = &tile->detailTris[(detail.triBase + k) * 4];
                for (int j = 0; j < 3; ++j) {
                    // Detail triangles index the polygon's own corners first, then its extra
                    // detail vertices: in a four-cornered polygon, index 2 is a corner and index 5
                    // is the second extra vertex. The fourth byte of each triangle holds flags,
                    // hence the stride of 4.
                    const float* v =
                        tri[j] < poly.vertCount
                            ? &tile->verts[poly.verts[tri[j]] * 3]
                            : &tile->detailVerts[(detail.vertBase + tri[j] - poly.vertCount) * 3];
                    out.emplace_back(v[0], v[1], v[2]);
                }
            }
        }
    }
    return out;
}

// ---- agents ----

void NavWorld::AfterRoutines(float dt) {
    EnsureBuilt();
    if (!impl_->query) return;
    UpdateDoors();
    for (size_t i = 0; i < agents_.size(); ++i) {
        NavAgent& agent = *agents_[i];
        if (!agent.isActiveAndEnabled()) continue;
        // An agent off the mesh tries again every frame and sits the frame out until Warp
        // succeeds.
        if (!agent.onMesh_ && !agent.Warp(agent.transform().position())) continue;
        if (agent.pathPending_ || (agent.hasPath_ && agent.doorVersion_ != impl_->doorVersion)) Plan(agent);
        Move(agent, dt);
    }
}

// Clears the request and takes the door version before searching, so a failed search is not
// repeated every frame.
void NavWorld::Plan(NavAgent& agent) {
    agent.pathPending_ = false;
    agent.doorVersion_ = impl_->doorVersion;
    NavPath path;
    if (!CalculatePath(agent.transform().position(), agent.destination_, path)) {
        agent.ResetPath();
        return;
    }
    agent.pathComplete_ = path.status == NavPathStatus::Complete;
    agent.corners_ = std::move(path.corners);
    // Corner 0 is where the path starts, so walking begins toward corner 1. A path of one corner
    // has length 0 and arrives at once below.
    agent.nextCorner_ = 1;
    agent.hasPath_ = true;
    agent.remainingDistance_ = Length(agent.corners_, 0);
    if (agent.remainingDistance_ <= std::max(agent.stoppingDistance, kArriveEpsilon)) {
        agent.MarkArrived(agent.pathComplete_);
    }
}

void NavWorld::Move(NavAgent& agent, float dt) {
    // Standing still resets the speed, so a resumed agent accelerates from zero. Refusing dt of 0
    // also protects the division by dt below.
    if (!agent.hasPath_ || agent.isStopped || dt <= 0) {
        agent.velocity_ = glm::vec3(0);
        agent.currentSpeed_ = 0;
        return;
    }
    Transform& t = agent.transform();
    glm::vec3 start = t.position();
    glm::vec3 pos = start;
    // With acceleration 8 and frames of 0.1 s the speed climbs 0.8, 1.6, 2.4 up to `speed`;
    // lowering `speed` takes effect at once, and there is no braking before the end.
    agent.currentSpeed_ =
        std::min(agent.speed, agent.currentSpeed_ + std::max(agent.acceleration, 0.0f) * dt);
    float step = agent.currentSpeed_ * dt;
    // Spends the frame's distance corner by corner so that bends cost no time: with a step of 0.5
    // and a corner 0.3 away, the last 0.2 goes toward the next one.
    while (step > 0 && agent.nextCorner_ < agent.corners_.size()) {
        glm::vec3 corner = agent.corners_[agent.nextCorner_];
        float d = glm::distance(pos, corner);
        // Also takes the case of a corner at zero distance, which would otherwise divide by zero.
        if (step >= d) {
            pos = corner;
            step -= d;
            ++agent.nextCorner_;
        } else {
            pos += (corner - pos) * (step / d);
            step = 0;
        }
    }
    // Stays 0 once the last corner has been passed.
    float remaining = 0;
    if (agent.nextCorner_ < agent.corners_.size())
        remaining =
            glm::distance(pos, agent.corners_[agent.nextCorner_]) + Length(agent.corners_, agent.nextCorner_);
    glm::vec3 moved = pos - start;
    t.SetPosition(pos);
    if (remaining <= std::max(agent.stoppingDistance, kArriveEpsilon)) {
        agent.MarkArrived(agent.pathComplete_); // exactly 0 from here on
    } else {
        agent.remainingDistance_ = remaining;
        // The velocity comes from the distance really covered, height included, not from
        // currentSpeed_.
        agent.velocity_ = moved / dt;
    }
    // Turn toward where it walks, at most angularSpeed.
    glm::vec2 flat(moved.x, moved.z);
    // Without sideways movement there is no direction to face, so the heading is kept.
    if (glm::length(flat) > 1e-6f) {
        // Yaw is measured from +Z toward +X, hence x before z: walking along +X wants 90 degrees.
        float want = glm::degrees(std::atan2(flat.x, flat.y));
        float have = t.eulerAngles().y;
        // Takes the short way round: from -170 to 170 the difference of 340 becomes -20. At 120
        // degrees per second, a frame of 0.1 s then turns 12 of those.
        float delta = std::remainder(want - have, 360.0f);
        float maxTurn = agent.angularSpeed * dt;
        delta = std::clamp(delta, -maxTurn, maxTurn);
        // Only the yaw is carried over; pitch and roll become zero.
        t.SetRotation(QuatFromEuler(glm::vec3(0, have + delta, 0)));
    }
}

// Goes to the scene active at the time of the call, and builds its mesh first if that has not been
// tried.
bool NavMesh::CalculatePath(const glm::vec3& from, const glm::vec3& to, NavPath& path) {
    return SceneManager::Active().System<NavWorld>().CalculatePath(from, to, path);
}

bool NavMesh::SamplePosition(const glm::vec3& point, float maxDistance, NavMeshHit& hit) {
    return SceneManager::Active().System<NavWorld>().SamplePosition(point, maxDistance, hit);
}

} // namespace nb

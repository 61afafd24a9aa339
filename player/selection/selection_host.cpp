/*
 * Wires the selection engine to its data controls, display, random source and seek callback, using
 * the host's own unless others are lent. Each setter stores one replacement and then calls rewire,
 * which rebuilds the adapters over the controls and hands their pointers to the engine. An empty
 * or null argument brings back the host's own service, except for seekTrack, which has none.
 */
#include "player/selection/selection_host.h"

namespace snv::selection {

namespace {

ControlRef refTo(DataControl& control) {
    // Holds a reference only, so the control must outlive every copy of the returned function.
    return [&control]() -> DataControl& { return control; };
}

}  // namespace

SelectionHost::SelectionHost() {
    ownWeights_.setRecordSource(QStringLiteral("DSearch"));
    ownPlaylist_.setRecordSource(QStringLiteral("Playlist"));
    useOwnServices();
}

void SelectionHost::setDatabase(const QString& dbPath) {
    // A lent cursor gets the path too, whereas lent weights and playlist controls keep theirs.
    cursor_().setDatabaseName(dbPath);
    ownData3_.setDatabaseName(dbPath);
    ownWeights_.setDatabaseName(dbPath);
    ownPlaylist_.setDatabaseName(dbPath);
}

void SelectionHost::setCursorControl(ControlRef data3) {
    cursor_ = data3 ? std::move(data3) : refTo(ownData3_);
    rewire();
}

void SelectionHost::setWeightsControl(ControlRef dsearch) {
    weightsControl_ = dsearch ? std::move(dsearch) : refTo(ownWeights_);
    rewire();
}

void SelectionHost::setPlaylistControl(ControlRef dataPL) {
    playlistControl_ = dataPL ? std::move(dataPL) : refTo(ownPlaylist_);
    rewire();
}

void SelectionHost::setDisplay(SelectionDisplay* display) {
    services_.display = display ? display : &ownDisplay_;
    rewire();
}

void SelectionHost::setSeekTrack(std::function<void()> seek) {
    services_.seekTrack = std::move(seek);
    rewire();
}

void SelectionHost::setRandom(RandomSource* random) {
    services_.random = random ? random : &ownRandom_;
    rewire();
}

void SelectionHost::useOwnServices() {
    cursor_ = refTo(ownData3_);
    weightsControl_ = refTo(ownWeights_);
    playlistControl_ = refTo(ownPlaylist_);
    services_.display = &ownDisplay_;
    services_.random = &ownRandom_;
    services_.seekTrack = {};
    rewire();
}

void SelectionHost::rewire() {
    // Replacing an adapter destroys the old one while an existing engine still points at it, so no
    // selection may run until setServices below. The new song store starts with no kept runs.
    songs_ = std::make_unique<RecordsetSongStore>(cursor_);
    weights_ = std::make_unique<DataControlWeights>(weightsControl_);
    playlists_ = std::make_unique<DataControlPlaylist>(playlistControl_);
    services_.songs = songs_.get();
    services_.weights = weights_.get();
    services_.playlists = playlists_.get();
    if (engine_) engine_->setServices(services_);
    else engine_ = std::make_unique<SelectionEngine>(state(), services_);
}

SelectionHost& selectionHost() {
    // Created at the first call and never deleted, so its destructor does not run at exit.
    static SelectionHost* host = new SelectionHost;
    return *host;
}

}  // namespace snv::selection

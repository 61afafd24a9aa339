#include "player/selection/selection_host.h"

namespace snv::selection {

SelectionHost::SelectionHost() {
    ownWeights_.setRecordSource(QStringLiteral("DSearch"));
    ownPlaylist_.setRecordSource(QStringLiteral("Playlist"));
    services_.songs = &songs_;
    services_.display = &ownDisplay_;
    services_.random = &ownRandom_;
    rewire();
}

void SelectionHost::setDatabase(const QString& dbPath) {
    data3_.setDatabaseName(dbPath);
    ownWeights_.setDatabaseName(dbPath);
    ownPlaylist_.setDatabaseName(dbPath);
}

void SelectionHost::setWeightsControl(DataControl* dsearch) {
    weightsControl_ = dsearch ? dsearch : &ownWeights_;
    rewire();
}

void SelectionHost::setPlaylistControl(DataControl* dataPL) {
    playlistControl_ = dataPL ? dataPL : &ownPlaylist_;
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

void SelectionHost::rewire() {
    weights_ = std::make_unique<DataControlWeights>(*weightsControl_);
    playlists_ = std::make_unique<DataControlPlaylist>(*playlistControl_);
    services_.weights = weights_.get();
    services_.playlists = playlists_.get();
    if (engine_)
        engine_->setServices(services_);
    else
        engine_ = std::make_unique<SelectionEngine>(state(), services_);
}

SelectionHost& selectionHost() {
    static SelectionHost* host = new SelectionHost;
    return *host;
}

}  // namespace snv::selection

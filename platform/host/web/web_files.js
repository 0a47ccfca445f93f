// The program's files in the page: the current directory is kept in the browser's IndexedDB
// (loaded before the program starts, saved whenever the program has written, renamed or
// deleted a file there), and the program's standard output is kept for the page to show.
// Runs inside the generated module, before its runtime starts.
Module['preRun'] = [].concat(Module['preRun'] || [], function () {
    var directory = '/kwadox2';
    // Access modes of a stream's flags: any but read-only may have changed the file.
    var accessModeMask = 3;
    var storage = { loaded: false, saves: 0, saving: false, error: null };
    var output = [];
    Module['kwadoxStorage'] = storage;
    Module['kwadoxStdout'] = output;

    FS.init(function () { return null; },
            function (byte) { if (byte !== null) output.push(byte); },
            function (byte) { if (byte !== null) console.warn(String.fromCharCode(byte)); });

    var syncing = false;
    var again = false;
    // Loading writes the stored files into the directory; that is no change to save.
    var loading = true;
    function save() {
        if (loading) return;
        if (syncing) {
            again = true;
            return;
        }
        syncing = true;
        storage.saving = true;
        FS.syncfs(false, function (error) {
            syncing = false;
            storage.saves++;
            if (error) storage.error = String(error);
            if (again) {
                again = false;
                save();
            } else {
                storage.saving = false;
            }
        });
    }
    // Whether a path, absolute or relative to the current directory, names a file there.
    function inDirectory(path) {
        return typeof path === 'string' && PATH_FS.resolve(path).indexOf(directory + '/') === 0;
    }

    var close = FS.close;
    FS.close = function (stream) {
        var changed = (stream.flags & accessModeMask) !== 0 && inDirectory(stream.path);
        var result = close.apply(this, arguments);
        if (changed) save();
        return result;
    };
    var rename = FS.rename;
    FS.rename = function (from, to) {
        var result = rename.apply(this, arguments);
        if (inDirectory(to)) save();
        return result;
    };
    var unlink = FS.unlink;
    FS.unlink = function (path) {
        var result = unlink.apply(this, arguments);
        if (inDirectory(path)) save();
        return result;
    };

    FS.mkdir(directory);
    FS.mount(IDBFS, {}, directory);
    FS.chdir(directory);
    addRunDependency('kwadox-files');
    FS.syncfs(true, function (error) {
        loading = false;
        storage.loaded = !error;
        if (error) storage.error = String(error);
        removeRunDependency('kwadox-files');
    });
});

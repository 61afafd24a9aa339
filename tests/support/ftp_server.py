#!/usr/bin/python3
"""FTP server for the transfer tests, on Debian's python3-pyftpdlib.

Listens on 127.0.0.1 only, on the given port, and prints "READY" once it
accepts connections. Two users, names and passwords from the environment
(SNV_FTP_USER_A, SNV_FTP_PASS_A, SNV_FTP_USER_B, SNV_FTP_PASS_B):
  A logs in to ROOT/a;
  B logs in to ROOT/b/web, beside which ROOT/b/sgraph lies ("../sgraph/").
Every command is appended to the log file, one a line ("PASS" without its
argument); received files are logged as "RECEIVED name" or "INCOMPLETE name".

Modes:
  normal      plain FTP
  throttle    uploads are received at about 20 kB/s
  drop        the data connection of an upload is closed after 4 kB (426)
  refuse      every login is refused (530)
  tls         AUTH TLS offered, with a certificate for 127.0.0.1 written to
              --cert (the client checks it against that file)
  norename    a rename over an existing file is refused (550)
  stall       the data connection of an upload is never read
  hang        connections are accepted and never answered
  dropget     every second download's data connection is closed after its
              first 256 bytes (426)
  droprename  every second rename stops between its two commands: RNFR is
              answered, then the control connection is closed
  -- request exchange modes (a Windows host whose page engine holds the
     request file open; a host that refuses deletes) --
  inuse       every odd-numbered RNFR of newreq.txt (the 1st, 3rd, ...) and
              every odd-numbered RETR of newreq.txt is refused with 550 "The
              process cannot access the file because it is being used by
              another process.", the others are served
  nodelete    every odd-numbered DELE is refused with 550 "Permission
              denied." and changes nothing, the others are served (a delete
              refused always would keep a file for good; the exchange's
              answer to one refusal is what is tested)
  norenameall no rename rights at all: every RNFR and RNTO is refused (550
              permission denied)
  quota       a full quota: an upload is refused with 552 "Insufficient
              storage space" once the file passes --quota bytes (default 0:
              every upload is refused before any data moves; smaller files
              are stored)
  trickle     data connections move a few bytes a second, downloads and
              uploads alike
  nolist      listings refused: every NLST and LIST is answered 550
              "Permission denied." (an upload-only account, a host that hides
              its folders)
  list450     every NLST and LIST is answered 450 "No files found." (as some
              hosts answer for a folder they will not list)
  nosize      SIZE and MDTM are answered 502 "Command not implemented." (a
              host that gives neither a file's size nor its time)
  nosize550   SIZE and MDTM are answered 550 "Not allowed." for every name,
              there or not
  nolistright account B without the list right (pyftpdlib's own permission
              "l"): NLST, LIST, MLSD, MLST, SIZE, MDTM and STAT are refused
              with 550 "Not enough privileges." whether the name is there or
              not; downloads, uploads, appends, renames and deletes work
  noappend    account B without the append right (pyftpdlib's own
              permission "a"): every APPE is refused with 550 "Not enough
              privileges.", whether the name is there or not
  emptylist   every NLST and LIST is answered with an empty list (226), as a
              host that hides an account's files from listings does
  busy        a Windows host whose page engine holds the request files open
              at random moments: each RETR, APPE, RNFR and DELE of a request
              file (newreq.*) is refused with 550 "in use" with a chance of
              one in two (--seed makes the sequence repeatable; the seed used
              is logged as "SEED n")
  announce    the reply that opens a download names the whole file's size,
              "(N bytes)", also after a REST (as some servers do)
  norest      downloads are not restarted at an offset: REST is answered 502
  -- lost replies: a step the host carries out whose reply never comes --
  lostlate    the first rename onto newreq.hld and the first delete of
              newreq.hld that succeed are carried out and their replies held
              back (logged "LATE"): a client waiting for one never gets it
              (its reply limit ends the wait); it goes out ahead of the
              reply to a later command on the same connection, if any comes
  lostdrop    the same two are carried out and the control connection is
              closed without an answer (logged "LOST")

Several modes combine as a comma-separated list ("norename,quota").

A host slow to answer: --slow VERBS (a comma-separated list, "DELE,RNFR,RNTO")
has every command of those verbs answered --slow-seconds late (default 20):
logged "SLOW VERB NAME" as its wait begins and "ANSWERING VERB NAME" as it
ends, when it is carried out; one whose client left meanwhile is never
carried out ("ABANDONED VERB NAME"). It works beside any mode.

Held requests: the process that started the server holds and lets go
requests through its standard input, one command a line; the server answers
each on its standard output with "DONE n" (n counting the lines) once it
took effect:
  hold VERB NAME  every later VERB of a file named NAME ("RETR newreq.hld")
                  is held before it is carried out: logged "HELD VERB NAME"
                  as the hold begins, so a test waits for that record, never
                  for a time; the client waits for its reply all the while
  release         every request held now is carried out (logged "RELEASED
                  VERB NAME" first)
  free            no more holds (one held now stays held until released)
A held request whose control connection closes (a client stopped inside it)
is never carried out: logged "ABANDONED VERB NAME".

The server ends with the process that started it, however that ends: it
watches its standard input (a pipe from the parent, which the system closes
when the parent is gone) and its parent's process id.

The environment variable FTPLOG=10 turns on the server library's debug log
(stderr), for finding out why a client and this server disagree.
"""

import argparse
import os
import random
import socket
import stat
import sys
import threading
import time

from pyftpdlib.authorizers import DummyAuthorizer, AuthenticationFailed
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler, DTPHandler
from pyftpdlib.servers import FTPServer


def make_cert(path):
    from OpenSSL import crypto
    key = crypto.PKey()
    key.generate_key(crypto.TYPE_RSA, 2048)
    cert = crypto.X509()
    cert.set_version(2)
    cert.get_subject().CN = "127.0.0.1"
    cert.set_serial_number(int(time.time()))
    cert.gmtime_adj_notBefore(-3600)
    cert.gmtime_adj_notAfter(24 * 3600)
    cert.set_issuer(cert.get_subject())
    cert.set_pubkey(key)
    cert.add_extensions([
        crypto.X509Extension(b"subjectAltName", False, b"IP:127.0.0.1"),
        crypto.X509Extension(b"basicConstraints", True, b"CA:TRUE"),
    ])
    cert.sign(key, "sha256")
    with open(path, "wb") as f:
        f.write(crypto.dump_certificate(crypto.FILETYPE_PEM, cert))
        f.write(crypto.dump_privatekey(crypto.FILETYPE_PEM, key))


class Holds:
    """The requests the test holds (the commands of the standard input),
    shared between the thread that reads them and the server's loop."""

    def __init__(self):
        self.lock = threading.Lock()
        self.names = set()  # "VERB NAME"
        self.releases = 0   # "release" commands so far

    def command(self, line):
        words = line.split()
        with self.lock:
            if len(words) == 3 and words[0] == "hold":
                self.names.add(words[1].upper() + " " + words[2])
            elif words == ["release"]:
                self.releases += 1
            elif words == ["free"]:
                self.names.clear()
            else:
                sys.stderr.write("unknown command: %s\n" % line)

    def held(self, what):
        with self.lock:
            return what in self.names

    def released(self):
        with self.lock:
            return self.releases


holds = Holds()


def end_with_parent():
    """Ends the server at once when the process that started it is gone:
    its standard input, where that is a pipe, reaches its end, or the
    parent's process id changes (the orphan was taken over by another).
    Until then the lines that come there are the test's holds."""
    parent = os.getppid()
    if stat.S_ISFIFO(os.fstat(0).st_mode):
        def read_to_end():
            pending = b""
            done = 0
            while True:
                data = os.read(0, 4096)
                if not data:
                    break
                pending += data
                while b"\n" in pending:
                    line, pending = pending.split(b"\n", 1)
                    holds.command(line.decode("utf-8", "replace").strip())
                    done += 1
                    print("DONE %d" % done, flush=True)
            os._exit(0)
        threading.Thread(target=read_to_end, daemon=True).start()

    def watch():
        while os.getppid() == parent:
            time.sleep(0.2)
        os._exit(0)
    threading.Thread(target=watch, daemon=True).start()


def main():
    end_with_parent()
    p = argparse.ArgumentParser()
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--root", required=True)
    p.add_argument("--log", required=True)
    p.add_argument("--mode", default="normal")
    p.add_argument("--cert", default="")
    p.add_argument("--quota", type=int, default=0)
    p.add_argument("--seed", type=int, default=None)
    p.add_argument("--slow", default="")
    p.add_argument("--slow-seconds", type=float, default=20)
    a = p.parse_args()
    modes = set(a.mode.split(","))

    log = open(a.log, "a", buffering=1)
    seed = a.seed if a.seed is not None else random.randrange(1 << 30)
    chance = random.Random(seed)
    if "busy" in modes:
        log.write("SEED %d\n" % seed)

    if "hang" in modes:
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.bind(("127.0.0.1", a.port))
        s.listen(16)
        print("READY", flush=True)
        held = []
        while True:
            c, _ = s.accept()
            held.append(c)
            log.write("CONNECTED\n")

    home_a = os.path.join(a.root, "a")
    home_b = os.path.join(a.root, "b")
    for d in (home_a, os.path.join(home_b, "web"), os.path.join(home_b, "sgraph")):
        os.makedirs(d, exist_ok=True)

    user_a, user_b = os.environ["SNV_FTP_USER_A"], os.environ["SNV_FTP_USER_B"]

    class Authorizer(DummyAuthorizer):
        def validate_authentication(self, username, password, handler):
            if "refuse" in modes:
                raise AuthenticationFailed("Authentication failed.")
            DummyAuthorizer.validate_authentication(self, username, password, handler)

    auth = Authorizer()
    auth.add_user(user_a, os.environ["SNV_FTP_PASS_A"], home_a, perm="elradfmwMT")
    perm_b = "elradfmwMT"
    if "nolistright" in modes:
        perm_b = perm_b.replace("l", "")
    if "noappend" in modes:
        perm_b = perm_b.replace("a", "")
    auth.add_user(user_b, os.environ["SNV_FTP_PASS_B"], home_b, perm=perm_b)

    base = FTPHandler
    if "tls" in modes:
        from pyftpdlib.handlers import TLS_FTPHandler, TLS_DTPHandler
        make_cert(a.cert)
        from OpenSSL import SSL
        base = TLS_FTPHandler
        ctx = SSL.Context(SSL.TLS_METHOD)
        # Clients resume the control connection's session on the data
        # connections, which needs a session id context.
        ctx.set_session_id(b"snvftp")
        ctx.use_certificate_chain_file(a.cert)
        ctx.use_privatekey_file(a.cert)
        base.ssl_context = ctx

        class SecureDTP(TLS_DTPHandler):
            # The client starts the data connection's handshake before it
            # sends the transfer command; the library would close the
            # connection as unused.
            def readable(self):
                if getattr(self, "_ssl_accepting", False):
                    return True
                return TLS_DTPHandler.readable(self)

        base.dtp_handler = SecureDTP

    class DropDTP(DTPHandler):
        def handle_read(self):
            DTPHandler.handle_read(self)
            if self.receive and self.tot_bytes_received > 4096 and not self._closed:
                self.transfer_finished = False
                self._resp = ("426 Connection closed; transfer aborted.", lambda *x: None)
                self.close()

        handle_read_event = handle_read

    drops = {"get": 0, "rename": 0}

    class DropGetDTP(DTPHandler):
        ac_out_buffer_size = 256

        def send(self, data):
            if not hasattr(self, "drop"):
                drops["get"] += 1
                self.drop = drops["get"] % 2 == 0
            result = DTPHandler.send(self, data)
            if self.drop and self.tot_bytes_sent >= 256 and not self._closed:
                self.transfer_finished = False
                self._resp = ("426 Connection closed; transfer aborted.", lambda *x: None)
                log.write("DROPPED\n")
                self.close()
            return result

    class StallDTP(DTPHandler):
        def readable(self):
            return False

        def handle_timeout(self):
            pass

    class Throttled(ThrottledDTPHandler):
        read_limit = 20 * 1024
        write_limit = 20 * 1024

    # ---- norenameall, quota, trickle
    class TrickleDTP(ThrottledDTPHandler):
        # A few bytes at a time with a pause after each: about 4 bytes a second.
        read_limit = 8
        write_limit = 8

    class QuotaDTP(DTPHandler):
        def handle_read(self):
            DTPHandler.handle_read(self)
            if self.receive and self.tot_bytes_received > a.quota and not self._closed:
                self.transfer_finished = False
                self._resp = ("552 Insufficient storage space.", lambda *x: None)
                log.write("QUOTA\n")
                self.close()

        handle_read_event = handle_read

    def refuses_rename(handler):
        if "norenameall" in modes:
            handler.respond("550 Permission denied.")
            handler._rnfr = None
            return True
        return False

    def refuses_store(handler):
        if "quota" in modes and a.quota <= 0:
            handler.respond("552 Insufficient storage space.")
            log.write("QUOTA\n")
            return True
        return False
    # ---- end of norenameall, quota, trickle

    class Handler(base):
        auth_failed_timeout = 0.05

        def pre_process_command(self, line, cmd, arg):
            log.write(("PASS" if cmd == "PASS" else line) + "\n")
            what = cmd + " " + os.path.basename(arg)
            if holds.held(what):
                return self.hold(what, lambda: base.pre_process_command(self, line, cmd, arg))
            return base.pre_process_command(self, line, cmd, arg)

        def hold(self, what, carry_out):
            # Carried out after the next release, never once the client left.
            asked = holds.released()
            log.write("HELD " + what + "\n")

            def look():
                if self._closed:
                    log.write("ABANDONED " + what + "\n")
                elif holds.released() > asked:
                    log.write("RELEASED " + what + "\n")
                    carry_out()
                else:
                    self.ioloop.call_later(0.01, look)
            self.ioloop.call_later(0.01, look)

        def on_login(self, username):
            if username == user_b:
                self.fs.cwd = "/web"

        def on_file_received(self, file):
            log.write("RECEIVED " + os.path.relpath(file, a.root) + "\n")

        def on_incomplete_file_received(self, file):
            log.write("INCOMPLETE " + os.path.relpath(file, a.root) + "\n")

        def ftp_STOR(self, file, mode="w"):
            if refuses_store(self):
                return
            return base.ftp_STOR(self, file, mode)

        def ftp_RNFR(self, path):
            if refuses_rename(self):
                return
            result = base.ftp_RNFR(self, path)
            if "droprename" in modes and self._rnfr:
                drops["rename"] += 1
                if drops["rename"] % 2 == 0:
                    log.write("DROPPED\n")
                    self.close()
            return result

        def ftp_RNTO(self, path):
            if refuses_rename(self):
                return
            if "norename" in modes and os.path.exists(path):
                self.respond("550 Will not rename over an existing file.")
                self._rnfr = None
                return
            return base.ftp_RNTO(self, path)

    # ---- Request exchange modes: inuse, nodelete ----
    refusals = {"RNFR": 0, "RETR": 0, "DELE": 0}

    def refused(cmd):
        refusals[cmd] += 1
        return refusals[cmd] % 2 == 1

    class ExchangeHandler(Handler):
        def ftp_RNFR(self, path):
            if "inuse" in modes and os.path.basename(path) == "newreq.txt" and refused("RNFR"):
                self.respond("550 The process cannot access the file because it is being used by another process.")
                return
            return super().ftp_RNFR(path)

        def ftp_RETR(self, file):
            if "inuse" in modes and os.path.basename(file) == "newreq.txt" and refused("RETR"):
                self.respond("550 The process cannot access the file because it is being used by another process.")
                return
            return super().ftp_RETR(file)

        def ftp_DELE(self, path):
            if "nodelete" in modes and refused("DELE"):
                self.respond("550 Permission denied.")
                return
            return super().ftp_DELE(path)

    class ListingHandler(ExchangeHandler if modes & {"inuse", "nodelete"} else Handler):
        def refuses_list(self):
            if "nolist" in modes:
                self.respond("550 Permission denied.")
                return True
            if "list450" in modes:
                self.respond("450 No files found.")
                return True
            if "emptylist" in modes:
                self.push_dtp_data(b"", cmd="LIST")
                return True
            return False

        def ftp_NLST(self, path):
            if self.refuses_list():
                return
            return super().ftp_NLST(path)

        def ftp_LIST(self, path):
            if self.refuses_list():
                return
            return super().ftp_LIST(path)

    if modes & {"nolist", "list450", "emptylist"}:
        Handler = ListingHandler
    elif modes & {"inuse", "nodelete"}:
        Handler = ExchangeHandler
    # ---- end of the request exchange modes ----

    # ---- Hosts that say little about their files: nosize, nosize550, busy ----
    in_use = "550 The process cannot access the file because it is being used by another process."

    class QuietHandler(Handler):
        def refuses_size(self):
            if "nosize" in modes:
                self.respond("502 Command not implemented.")
                return True
            if "nosize550" in modes:
                self.respond("550 Not allowed.")
                return True
            return False

        def ftp_SIZE(self, path):
            if self.refuses_size():
                return
            return super().ftp_SIZE(path)

        def ftp_MDTM(self, path):
            if self.refuses_size():
                return
            return super().ftp_MDTM(path)

        def busy(self, path, names):
            if "busy" in modes and os.path.basename(path) in names and chance.random() < 0.5:
                self.respond(in_use)
                log.write("BUSY\n")
                return True
            return False

        def ftp_RETR(self, file):
            if self.busy(file, ("newreq.txt", "newreq.hld", "newreq.swp")):
                return
            return super().ftp_RETR(file)

        def ftp_APPE(self, file):
            if self.busy(file, ("newreq.txt",)):
                return
            return super().ftp_APPE(file)

        def ftp_RNFR(self, path):
            if self.busy(path, ("newreq.txt",)):
                return
            return super().ftp_RNFR(path)

    if modes & {"nosize", "nosize550", "busy"}:
        Handler = QuietHandler
    # ---- end of nosize, nosize550, busy ----

    class AnnounceHandler(Handler):
        def ftp_RETR(self, file):
            try:
                self._announced = os.path.getsize(file)
            except OSError:
                self._announced = None
            return super().ftp_RETR(file)

        def respond(self, resp, *args, **kwargs):
            size = getattr(self, "_announced", None)
            if resp[:4] in ("150 ", "125 ") and size is not None:
                resp = resp[:4] + "Opening BINARY mode data connection (%d bytes)." % size
                self._announced = None
            return super().respond(resp, *args, **kwargs)

    if "announce" in modes:
        Handler = AnnounceHandler

    class NoRestHandler(Handler):
        def ftp_REST(self, line):
            self.respond("502 Command not implemented.")

    if "norest" in modes:
        Handler = NoRestHandler

    lost = {"RNTO": 0, "DELE": 0}

    class LostReplyHandler(Handler):
        def lose_reply(self, cmd, path):
            # Only the first of each whose work is done: the reply to it is lost.
            if os.path.basename(path) == "newreq.hld" and lost[cmd] == 0:
                self._losing = cmd
            return None

        def ftp_RNTO(self, path):
            self.lose_reply("RNTO", path)
            try:
                return super().ftp_RNTO(path)
            finally:
                self._losing = None

        def ftp_DELE(self, path):
            self.lose_reply("DELE", path)
            try:
                return super().ftp_DELE(path)
            finally:
                self._losing = None

        def pre_process_command(self, line, cmd, arg):
            late = getattr(self, "_late", None)
            if late:
                self._late = None
                base_respond(self, late)
            return super().pre_process_command(line, cmd, arg)

        def respond(self, resp, *args, **kwargs):
            cmd = getattr(self, "_losing", None)
            if cmd and resp.startswith("250"):
                lost[cmd] += 1
                self._losing = None
                if "lostdrop" in modes:
                    log.write("LOST\n")
                    self.close()
                    return None
                log.write("LATE\n")
                self._late = resp
                return None
            return super().respond(resp, *args, **kwargs)

    base_respond = Handler.respond
    if modes & {"lostlate", "lostdrop"}:
        Handler = LostReplyHandler

    # ---- slow: commands answered late ----
    slow_verbs = set(v.strip().upper() for v in a.slow.split(",") if v.strip())

    class SlowHandler(Handler):
        def pre_process_command(self, line, cmd, arg):
            if cmd not in slow_verbs:
                return super().pre_process_command(line, cmd, arg)
            what = cmd + " " + os.path.basename(arg)
            log.write("SLOW " + what + "\n")

            def answer():
                if self._closed:
                    log.write("ABANDONED " + what + "\n")
                    return
                log.write("ANSWERING " + what + "\n")
                super(SlowHandler, self).pre_process_command(line, cmd, arg)
            self.ioloop.call_later(a.slow_seconds, answer)

    if slow_verbs:
        Handler = SlowHandler
    # ---- end of slow ----

    if "throttle" in modes:
        Handler.dtp_handler = Throttled
    elif "drop" in modes:
        Handler.dtp_handler = DropDTP
    elif "stall" in modes:
        Handler.dtp_handler = StallDTP
    elif "dropget" in modes:
        Handler.dtp_handler = DropGetDTP
        Handler.use_sendfile = False
    if "trickle" in modes:
        Handler.dtp_handler = TrickleDTP
        Handler.use_sendfile = False
    elif "quota" in modes:
        Handler.dtp_handler = QuotaDTP
    Handler.authorizer = auth
    Handler.passive_ports = None
    Handler.permit_foreign_addresses = False

    import logging
    logging.basicConfig(level=int(os.environ.get("FTPLOG", logging.CRITICAL)))
    server = FTPServer(("127.0.0.1", a.port), Handler)
    print("READY", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()

#include "platform/hand_over_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include "platform/hand_over_frame.h"

namespace brisvel {
namespace {

bool peer_is_us(qintptr descriptor) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return descriptor >= 0 &&
         ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
         peer.uid == ::geteuid();
}

void reply_and_close(QLocalSocket* socket, std::uint8_t reply) {
  const char byte = static_cast<char>(reply);
  socket->write(&byte, 1);
  socket->disconnectFromServer();  // after the byte has gone out
}

// One connection's progress, kept until the socket goes.
struct Connection {
  FrameDecoder decoder;
  bool answered = false;
};

}  // namespace

struct HandOverServer::Impl {
  Handler handler;
  std::chrono::milliseconds connection_limit;
  QLocalServer server;

  void serve(QLocalSocket* socket) {
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!peer_is_us(socket->socketDescriptor())) {
      socket->abort();
      socket->deleteLater();
      return;
    }
    // Bounds what Qt buffers for us; the decoder stops reading at the cap.
    socket->setReadBufferSize(static_cast<qint64>(kFrameHeaderSize + kMaxFramePayload));
    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, socket, [socket] { socket->abort(); });
    deadline->start(connection_limit);
    auto connection = std::make_shared<Connection>();
    QObject::connect(socket, &QLocalSocket::readyRead, socket,
                     [this, socket, connection] { read(socket, connection); });
    read(socket, connection);
  }

  // Takes its own share of the connection: the slot holding the other share
  // goes with the socket, which may happen while the handler runs.
  void read(QLocalSocket* socket, std::shared_ptr<Connection> connection) {
    if (connection->answered) return;
    const QByteArray bytes = socket->readAll();
    switch (connection->decoder.feed(std::string_view(bytes.constData(), bytes.size()))) {
      case FrameDecoder::Status::NeedMore:
        return;
      case FrameDecoder::Status::Rejected:
        connection->answered = true;
        reply_and_close(socket, kRefused);
        return;
      case FrameDecoder::Status::Complete: {
        connection->answered = true;
        const HandOverRequest request = connection->decoder.request();
        // The handler may open dialogs with event loops of their own, in which
        // this socket can be dropped.
        QPointer<QLocalSocket> alive(socket);
        const bool accepted = handler && handler(request.code, request.path);
        if (alive) reply_and_close(alive, accepted ? kAccepted : kRefused);
        return;
      }
    }
  }
};

HandOverServer::HandOverServer(Handler handler, std::chrono::milliseconds connection_limit)
    : impl_(std::make_unique<Impl>()) {
  impl_->handler = std::move(handler);
  impl_->connection_limit = connection_limit;
  QObject::connect(&impl_->server, &QLocalServer::newConnection, &impl_->server, [impl = impl_.get()] {
    while (QLocalSocket* socket = impl->server.nextPendingConnection()) impl->serve(socket);
  });
}

HandOverServer::~HandOverServer() = default;

bool HandOverServer::listen(const std::string& socket_path) {
  const QString name = QFile::decodeName(QByteArray::fromStdString(socket_path));
  QLocalServer::removeServer(name);
  impl_->server.setSocketOptions(QLocalServer::UserAccessOption);
  return impl_->server.listen(name);
}

}  // namespace brisvel
